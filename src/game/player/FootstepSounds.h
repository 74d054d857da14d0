// Footsteps while the guard walks on the ground: one of `clips` every `walkStepInterval`
// seconds, or every `runStepInterval` while the movement reports running; silent while he
// stands still or is in the air.
#pragma once

#include "game/player/FirstPersonMovement.h"
#include "game/player/GroundCheck.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <vector>

class FootstepSounds : public Behaviour {
    REFLECT_COMPONENT(FootstepSounds)
public:
    Ref<FirstPersonMovement> character;
    Ref<GroundCheck> groundCheck; // none: the capsule's own ground flag
    Ref<AudioSource> stepAudio;
    std::vector<AssetRef<AudioClip>> clips; // taken in turn
    float walkStepInterval = 0.5f;
    float runStepInterval = 0.32f;
    float velocityThreshold = 0.1f; // slower than this (units/s) counts as standing

    void Update() override;

private:
    float sinceStep_ = 0.0f;
    std::int32_t nextClip_ = 0;
};
