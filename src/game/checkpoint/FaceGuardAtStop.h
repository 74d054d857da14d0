// Turns the person who comes to stand on the stop point toward the guard, once, so that he
// talks to the guard rather than to the wall; he then stands as he is, and the guard may walk
// round him (to reach the marks on his back). A person who walks is left to its own steering.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

class Collider;

class FaceGuardAtStop : public Behaviour {
    REFLECT_COMPONENT(FaceGuardAtStop)
public:
    float turnSpeed = 3.0f; // fraction of the remaining turn per second

    // The way a person standing at `person` turns to face a guard whose eye is at `guard`:
    // about the vertical only. None when the guard stands right above him.
    static std::optional<glm::quat> FacingToward(glm::vec3 person, glm::vec3 guard);

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void Update() override;

private:
    static const Transform* Guard();

    Ref<Transform> person_;
    glm::vec3 lastPosition_{0.0f};
    // Where the person turns to, taken from where the guard stood when the person came to
    // stand; none while the person walks.
    std::optional<glm::quat> facing_;
};
