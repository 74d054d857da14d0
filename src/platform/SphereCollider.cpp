/*
 * Registers the ball's center and radius for reflection and copies both, unscaled, into the
 * ColliderShape that describes it.
 */
#include "platform/SphereCollider.h"

REFLECT_BEGIN(SphereCollider, Collider) {
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Sphere;
    shape.center = center;
    shape.radius = radius;
    return shape;
}
