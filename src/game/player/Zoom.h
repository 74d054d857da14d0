// Narrows the camera's field of view with the scroll input, from its own view at rest down to
// `maxZoomFOV` fully zoomed, and as far as the held "Zoom" axis says while it is held.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

class Zoom : public Behaviour {
    REFLECT_COMPONENT(Zoom)
public:
    Ref<Camera> camera;
    float defaultFOV = 60.0f; // replaced by the camera's own when the component is created
    float maxZoomFOV = 15.0f;
    float currentZoom = 0.0f; // 0 at rest .. 1 fully zoomed
    float sensitivity = 1.0f;

    void Awake() override;
    void Update() override;
};
