// A capsule-shaped collider: a cylinder with half-sphere ends, `height` from end to end along
// the local axis `direction` (0 = x, 1 = y, 2 = z). The scale along that axis stretches the
// height; the larger of the other two scales the radius.
#pragma once

#include "platform/Collider.h"

class CapsuleCollider : public Collider {
    REFLECT_COMPONENT(CapsuleCollider)
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    std::int32_t direction = 1;

    ColliderShape Shape() const override;
};
