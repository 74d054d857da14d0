/*
 * Publishes the controller's settings and the outcome of its last move by name, and passes
 * movement on to the active Bullet world. To the rest of physics it describes itself as a capsule,
 * as CapsuleCollider does.
 */
#include "platform/CharacterController.h"

#include "platform/backend/BulletPhysics.h"

REFLECT_BEGIN(CharacterController, Collider) {
    t.Field("height", &CharacterController::height);
    t.Field("radius", &CharacterController::radius);
    t.Field("center", &CharacterController::center);
    t.Field("stepOffset", &CharacterController::stepOffset);
    t.Field("slopeLimit", &CharacterController::slopeLimit);
    t.Field("skinWidth", &CharacterController::skinWidth);
    // The state of the last move, for scripts and the dump.
    t.Field("isGrounded", &CharacterController::grounded_);
    t.Field("velocity", &CharacterController::velocity_);
}

CollisionFlags CharacterController::Move(glm::vec3 motion) {
    // Without an active world the motion is dropped and no collision is reported.
    BulletPhysics* world = BulletPhysics::Active();
    return world != nullptr ? world->MoveCharacter(*this, motion) : CollisionFlags::None;
}

ColliderShape CharacterController::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Capsule;
    shape.center = center;
    shape.radius = radius;
    shape.height = height;
    // The axis is fixed to local y, since there is no direction field to choose another.
    shape.direction = 1;
    shape.upright = 1;
    return shape;
}
