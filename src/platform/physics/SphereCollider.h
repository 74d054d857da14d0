// A ball-shaped collider around `center` in its object's local space. A non-uniform scale makes
// it no ellipsoid: the largest axis scales the radius.
#pragma once

#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
    REFLECT_COMPONENT(SphereCollider)
public:
    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 value) {
        center_ = value;
        ShapeChanged();
    }
    float radius() const { return radius_; }
    void setRadius(float value) {
        radius_ = value;
        ShapeChanged();
    }

    ColliderShape Shape() const override;

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};
