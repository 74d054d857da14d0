// A found infection mark's glow: for about a second it shows where the beam found the mark,
// through the clothes over it, following the person, and fades out.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

#include <vector>

// One of the few a MarkGlowPool keeps ready from the level's start: it stays on while idle (no
// particles), so showing it makes nothing and allocates nothing. The mark itself is hidden the
// moment it is found; the glow follows its place under the clothes, so a person who moves or
// turns carries the glow along.
class MarkFoundGlow : public Behaviour {
    REFLECT_COMPONENT(MarkFoundGlow)
public:
    std::vector<Ref<ParticleSystem>> effects; // played afresh at each showing
    float showTime = 1.0f;                    // seconds, scaled time
    Ref<Transform> mark;                      // the mark shown; none while idle
    bool showing = false;
    float age = 0.0f; // seconds since it was shown

    bool isShowing() const { return showing; }
    void Show(Transform& foundMark);
    void Hide();

    // Plays the effects once, unseen, so that their particles' room is there before the
    // first find.
    void Start() override;
    // Late, so that it sits where the person's walk and turn of this frame left the mark.
    void LateUpdate() override;

private:
    void FollowMark();
};
