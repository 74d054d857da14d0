/*
 * Gives scene data the capsule's measurements through their setters, so that each edit is
 * recorded, and packs them into the shape the physics world builds.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(CapsuleCollider, Collider) {
    t.Property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter);
    t.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
    t.Property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
    t.Property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

ColliderShape CapsuleCollider::Shape() const {
    // upright keeps its default of 0, so this capsule turns with its object.
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Capsule;
    shape.center = center_;
    shape.radius = radius_;
    shape.height = height_;
    shape.direction = direction_;
    return shape;
}
