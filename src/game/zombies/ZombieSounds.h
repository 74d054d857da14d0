// The voice of a zombie: a groan now and then while it is up, a snarl as each attack starts and
// a death rattle when it goes down. It watches only its own Animator's "isAttacking" and its own
// ObjectHealth, so whatever drives those needs to know nothing of sound.
#pragma once

#include "game/combat/ObjectHealth.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <vector>

class ZombieSounds : public Behaviour {
    REFLECT_COMPONENT(ZombieSounds)
public:
    Ref<AudioSource> groanSource;
    std::vector<AssetRef<AudioClip>> groans; // one at random each time
    // Quiet between the end of one groan and the next, in seconds.
    float groanIntervalMin = 3.0f;
    float groanIntervalMax = 7.0f;
    Ref<AudioSource> attackSource;
    // Lives on after the zombie: the body is put away a moment after it dies, so the rattle
    // leaves it and finishes on its own.
    Ref<AudioSource> deathSource;

    void Start() override;
    void Update() override;

    bool dead() const { return dead_; }

private:
    bool IsDown() const;
    void Groan();
    void Die();

    Ref<Animator> animator_;
    Ref<ObjectHealth> health_;
    float untilGroan_ = 0.0f;
    bool wasAttacking_ = false;
    bool dead_ = false;
};
