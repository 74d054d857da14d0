#include "platform/physics/CharacterController.h"

#include "platform/physics/backend/BulletPhysics.h"

REFLECT_BEGIN(CharacterController, Collider) {
    t.Property("height", &CharacterController::height, &CharacterController::setHeight);
    t.Property("radius", &CharacterController::radius, &CharacterController::setRadius);
    t.Property("center", &CharacterController::center, &CharacterController::setCenter);
    t.Property("stepOffset", &CharacterController::stepOffset, &CharacterController::setStepOffset);
    t.Property("slopeLimit", &CharacterController::slopeLimit, &CharacterController::setSlopeLimit);
    t.Property("skinWidth", &CharacterController::skinWidth, &CharacterController::setSkinWidth);
    // The state of the last move, for scripts and the dump.
    t.Field("isGrounded", &CharacterController::grounded_);
    t.Field("velocity", &CharacterController::velocity_);
}

CollisionFlags CharacterController::Move(glm::vec3 motion) {
    BulletPhysics* world = BulletPhysics::Active();
    return world != nullptr ? world->MoveCharacter(*this, motion) : CollisionFlags::None;
}

ColliderShape CharacterController::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Capsule;
    shape.center = center_;
    shape.radius = radius_;
    shape.height = height_;
    shape.direction = 1;
    shape.upright = 1;
    return shape;
}
