// A box-shaped collider: `size` edge lengths around `center`, both in its object's local space.
#pragma once

#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
    REFLECT_COMPONENT(BoxCollider)
public:
    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 value) {
        center_ = value;
        ShapeChanged();
    }
    glm::vec3 size() const { return size_; }
    void setSize(glm::vec3 value) {
        size_ = value;
        ShapeChanged();
    }

    ColliderShape Shape() const override;

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};
