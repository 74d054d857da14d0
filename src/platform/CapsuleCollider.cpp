/*
 * Registers the capsule's fields for reflection and copies them as they stand into a
 * ColliderShape; the object's scale is not applied here.
 */
#include "platform/CapsuleCollider.h"

REFLECT_BEGIN(CapsuleCollider, Collider) {
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Capsule;
    shape.center = center;
    shape.radius = radius;
    shape.height = height;
    shape.direction = direction;
    return shape;
}
