// A capsule-shaped collider: a cylinder with half-sphere ends, `height` from end to end along
// the local axis `direction` (0 = x, 1 = y, 2 = z). The scale along that axis stretches the
// height; the larger of the other two scales the radius.
#pragma once

#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
    REFLECT_COMPONENT(CapsuleCollider)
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
    float height() const { return height_; }
    void setHeight(float value) {
        height_ = value;
        ShapeChanged();
    }
    std::int32_t direction() const { return direction_; }
    void setDirection(std::int32_t value) {
        direction_ = value;
        ShapeChanged();
    }

    ColliderShape Shape() const override;

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    std::int32_t direction_ = 1;
};
