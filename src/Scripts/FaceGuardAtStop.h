// Turns the person standing on the stop point to face the guard, so that he talks to the guard
// rather than to the wall. A person who walks is left to its own steering.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <glm/glm.hpp>

class Collider;

class FaceGuardAtStop : public Behaviour {
    REFLECT_COMPONENT(FaceGuardAtStop)
public:
    float turnSpeed = 3.0f; // fraction of the remaining turn per second

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void Update() override;

private:
    Ref<Transform> person_;
    glm::vec3 lastPosition_{0.0f};
};
