/*
 * Gives scene data the box's centre and size through their setters, and packs both into the shape
 * the physics world builds.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(BoxCollider, Collider) {
    t.Property("center", &BoxCollider::center, &BoxCollider::setCenter);
    t.Property("size", &BoxCollider::size, &BoxCollider::setSize);
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Box;
    shape.center = center_;
    shape.size = size_;
    return shape;
}
