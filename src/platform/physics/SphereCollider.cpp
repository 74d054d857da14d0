/*
 * Describes a ball to the physics world in unscaled local units; Shape() builds a fresh
 * description from the current center and radius each time.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(SphereCollider, Collider) {
    t.Property("center", &SphereCollider::center, &SphereCollider::setCenter);
    t.Property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Sphere;
    shape.center = center_;
    shape.radius = radius_;
    return shape;
}
