/*
 * Plays one sound from an event and the other from a change of state: the jump sound comes through
 * a listener held from OnEnable to OnDisable, the landing sound from comparing the ground flag
 * with the previous frame's.
 */
#include "game/player/JumpSounds.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(JumpSounds, Behaviour) {
    t.Field("jump", &JumpSounds::jump);
    t.Field("groundCheck", &JumpSounds::groundCheck);
    t.Field("jumpAudio", &JumpSounds::jumpAudio);
    t.Field("landingAudio", &JumpSounds::landingAudio);
    t.Field("wasGrounded", &JumpSounds::wasGrounded_);
    t.Method("PlayJumpSound", &JumpSounds::PlayJumpSound);
}

void JumpSounds::OnEnable() {
    if (jump) {
        jump->Jumped.AddListener(this, &JumpSounds::PlayJumpSound);
        // Kept so that OnDisable unsubscribes from this same jump even if the public field has
        // been reassigned since.
        listenedTo_ = jump;
    }
    // Taken from the present state, so enabling on the ground plays no landing sound.
    wasGrounded_ = !groundCheck || groundCheck->isGrounded;
}

void JumpSounds::OnDisable() {
    if (listenedTo_) {
        listenedTo_->Jumped.RemoveListener(this, &JumpSounds::PlayJumpSound);
    }
    listenedTo_ = Ref<Jump>();
}

void JumpSounds::Update() {
    if (!groundCheck) {
        return;
    }
    const bool grounded = groundCheck->isGrounded;
    if (grounded && !wasGrounded_ && landingAudio) {
        landingAudio->Play();
    }
    wasGrounded_ = grounded;
}

void JumpSounds::PlayJumpSound() {
    if (jumpAudio) {
        jumpAudio->Play();
    }
}
