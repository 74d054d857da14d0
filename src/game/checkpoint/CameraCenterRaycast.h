// The guard's interaction ray: shows the interaction button while the centre of the view rests
// on an interactable object, and the button's use picks up the thermometer.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

#include <cstdint>
#include <string>

class CameraCenterRaycast : public Behaviour {
    REFLECT_COMPONENT(CameraCenterRaycast)
public:
    std::string targetTag = "Interactable";
    float rayDistance = 5.0f;
    // Layers the ray tests, one bit each; 0 tests the physics default layers.
    std::int32_t rayLayer = 0;
    Ref<GameObject> interactButton;

private:
    Ref<Camera> mainCam; // found once at start

public:
    void Start() override;
    void Update() override;

    // Bound to the interaction button with the object to act on. The button is only up while
    // the ray rests on an interactable, so the ray is not asked again here.
    void onClickUseButton(GameObject* thermo);
};
