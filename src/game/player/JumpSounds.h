// The guard's jump and landing sounds: `jumpAudio` on every `Jump.Jumped`, `landingAudio` when
// the ground check finds ground again after he was in the air.
#pragma once

#include "game/player/GroundCheck.h"
#include "game/player/Jump.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class JumpSounds : public Behaviour {
    REFLECT_COMPONENT(JumpSounds)
public:
    Ref<Jump> jump;
    Ref<GroundCheck> groundCheck;
    Ref<AudioSource> jumpAudio;
    Ref<AudioSource> landingAudio;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void PlayJumpSound();

private:
    bool wasGrounded_ = true;
    Ref<Jump> listenedTo_; // the jump whose event holds our listener
};
