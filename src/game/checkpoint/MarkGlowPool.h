// The found-mark glows of a level, made with the level and handed out as the beam finds marks,
// with the short ping each found mark gives.
#pragma once

#include "game/checkpoint/MarkFoundGlow.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <vector>

// A found mark takes an idle glow; with all of them showing, the one shown longest moves to the
// new mark. The pool never grows.
class MarkGlowPool : public Behaviour {
    REFLECT_COMPONENT(MarkGlowPool)
public:
    static inline Ref<MarkGlowPool> Instance;

    std::vector<Ref<MarkFoundGlow>> glows;
    Ref<AudioSource> ping;   // the mark-found sound
    float pingVolume = 0.8f; // before the player's sound volume

    // Shows a glow at `mark` and plays the ping; the glow used, or none when the pool is empty.
    MarkFoundGlow* ShowAt(Transform& mark);

    void Awake() override;

private:
    MarkFoundGlow* Pick() const;
};
