// A ball-shaped collider around `center` in its object's local space. A non-uniform scale makes
// it no ellipsoid: the largest axis scales the radius.
#pragma once

#include "platform/Collider.h"

class SphereCollider : public Collider {
    REFLECT_COMPONENT(SphereCollider)
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    ColliderShape Shape() const override;
};
