/*
 * Hands each motion to the physics world, which works out how far the capsule gets, and records
 * the touched sides, the grounded state and the speed. A move that is refused changes none of
 * these, so they describe the last move that went through.
 */
#include "platform/physics/CharacterController.h"

#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsSystem.h"

#include <cmath>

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
    PhysicsSystem* world = PhysicsSystem::Active();
    if (world == nullptr) {
        return CollisionFlags::None;
    }
    if (!world->Holds(physicsHandle())) {
        WarnOnce("Move called on an inactive controller");
        return CollisionFlags::None;
    }
    // Stopped before it reaches the world. The caller gets the flags of the last completed move
    // here, where the other refusals return None.
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        WarnOnce("Move was given a motion that is not a finite number; it stays where it is");
        return flags_;
    }
    const std::optional<CharacterMove> moved = world->MoveCharacter(physicsHandle(), motion);
    if (!moved) {
        return CollisionFlags::None; // a bad shape or pose, warned about already
    }
    flags_ = moved->flags;
    grounded_ = HasFlag(flags_, CollisionFlags::Below);
    const float dt = Time::deltaTime();
    // Speed comes from the delta the world reports, not the requested motion: 0.05 units in a 0.02
    // second step is 2.5 units a second. A step of zero gives no speed instead of a division by
    // zero.
    velocity_ = dt > 0.0f ? moved->delta / dt : glm::vec3(0.0f);
    return flags_;
}

// stepOffset, slopeLimit and skinWidth are not part of the shape, so their setters need no
// ShapeChanged call.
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
