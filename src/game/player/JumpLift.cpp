#include "game/player/JumpLift.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

REFLECT_BEGIN(JumpLift, Behaviour) {
    t.Field("body", &JumpLift::body);
    t.Field("controller", &JumpLift::controller);
    t.Field("movement", &JumpLift::movement);
    t.Field("rising", &JumpLift::rising_);
    t.Field("leftGround", &JumpLift::leftGround_);
}

void JumpLift::Awake() {
    if (!body) {
        body = GetComponent<Rigidbody>();
    }
    if (!controller) {
        controller = GetComponentInParent<CharacterController>();
    }
}

void JumpLift::Update() {
    if (!body || !controller) {
        return;
    }
    Transform* self = transform();
    const glm::vec3 gained = self->position() - controller->transform()->position();
    const glm::vec3 velocity = body->velocity();
    if (gained == glm::vec3(0.0f) && velocity == glm::vec3(0.0f)) {
        return; // standing: nothing to carry, and nothing written
    }
    // The body goes back to its rest place at once (the next step starts it from there).
    self->setLocalPosition(glm::vec3(0.0f));
    if (velocity.x != 0.0f || velocity.z != 0.0f) {
        body->setVelocity(glm::vec3(0.0f, velocity.y, 0.0f)); // the capsule does the walking
    }
    if (!rising_ && velocity.y > 0.0f) {
        rising_ = true;
        leftGround_ = false;
    }
    if (!rising_) {
        return;
    }
    const bool movementOn = !movement || movement->isActiveAndEnabled();
    if (!movementOn || (leftGround_ && controller->isGrounded())) {
        EndRise();
        return;
    }
    if (gained.y == 0.0f) {
        return; // no physics step this frame; a move of nothing would clear the ground flag
    }
    const CollisionFlags flags = controller->Move(glm::vec3(0.0f, gained.y, 0.0f));
    if (HasFlag(flags, CollisionFlags::Above)) {
        EndRise();
        return;
    }
    if (!controller->isGrounded()) {
        leftGround_ = true;
    }
}

void JumpLift::EndRise() {
    body->setVelocity(glm::vec3(0.0f));
    rising_ = false;
    leftGround_ = false;
}
