/*
 * Measures how fast the capsule really moves and turns that into timed clips. Each Update first
 * decides whether the guard is moving on the ground, then adds the frame time to a timer and plays
 * the next clip once the timer reaches the interval. The interval is chosen anew each frame, so a
 * change between walking and running takes effect in the middle of a step.
 */
#include "game/player/FootstepSounds.h"

#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

REFLECT_BEGIN(FootstepSounds, Behaviour) {
    t.Field("character", &FootstepSounds::character);
    t.Field("groundCheck", &FootstepSounds::groundCheck);
    t.Field("stepAudio", &FootstepSounds::stepAudio);
    t.Field("clips", &FootstepSounds::clips);
    t.Field("walkStepInterval", &FootstepSounds::walkStepInterval);
    t.Field("runStepInterval", &FootstepSounds::runStepInterval);
    t.Field("velocityThreshold", &FootstepSounds::velocityThreshold);
    t.Field("sinceStep", &FootstepSounds::sinceStep_);
    t.Field("nextClip", &FootstepSounds::nextClip_);
}

void FootstepSounds::Update() {
    if (!character || !character->controller || !stepAudio || clips.empty()) {
        return;
    }
    const CharacterController& capsule = *character->controller;
    const bool grounded = groundCheck ? groundCheck->isGrounded : capsule.isGrounded();
    const glm::vec3 velocity = capsule.velocity();
    // Height is left out, so falling or rising alone does not count as walking.
    const float speed = glm::length(glm::vec2(velocity.x, velocity.z));
    if (!grounded || speed < velocityThreshold || !character->isActiveAndEnabled()) {
        sinceStep_ = 0.0f; // the first step after a stop comes one interval in
        return;
    }
    const float interval = character->IsRunning() ? runStepInterval : walkStepInterval;
    sinceStep_ += Time::deltaTime();
    if (sinceStep_ < interval) {
        return;
    }
    sinceStep_ = 0.0f;
    // The modulo keeps a saved index inside a list that may have become shorter; with 3 clips,
    // index 2 plays and 0 is stored next.
    const auto index = static_cast<std::size_t>(nextClip_) % clips.size();
    nextClip_ = static_cast<std::int32_t>((index + 1) % clips.size());
    stepAudio->setClip(clips[index]);
    stepAudio->Play();
}
