// Turns the camera (pitch) and the guard's body (yaw) from the look axes, with the camera
// sensitivity the main menu saves. Sits on the camera object.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <glm/glm.hpp>

class FirstPersonLook : public Behaviour {
    REFLECT_COMPONENT(FirstPersonLook)
public:
    Ref<Transform> character; // the body that turns left and right
    float sensitivity = 2.0f; // replaced by the saved one before the first frame
    float smoothing = 1.5f;

private:
    glm::vec2 velocity{0.0f};      // accumulated yaw and pitch, degrees
    glm::vec2 frameVelocity{0.0f}; // the smoothed change of one frame

public:
    glm::vec2 accumulatedLook() const { return velocity; }
    // The look's sensitivity from the store: the saved one, or kUnsetSensitivity for none.
    static float SavedSensitivity();

    void Start() override;
    // Per frame, not per second: it reads no frame time, so pausing does not freeze it.
    void Update() override;
};
