/*
 * Registers the box's two fields for reflection and packs them, unscaled, into the ColliderShape
 * that describes it.
 */
#include "platform/BoxCollider.h"

REFLECT_BEGIN(BoxCollider, Collider) {
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Box;
    shape.center = center;
    shape.size = size;
    return shape;
}
