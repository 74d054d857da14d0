// A box-shaped collider: `size` edge lengths around `center`, both in its object's local space.
#pragma once

#include "platform/Collider.h"

class BoxCollider : public Collider {
    REFLECT_COMPONENT(BoxCollider)
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    ColliderShape Shape() const override;
};
