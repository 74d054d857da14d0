/*
 * Turns the scroll wheel into a zoom level held between 0 and 1, and sets the camera's field of
 * view from it each update: defaultFOV at 0, maxZoomFOV at 1.
 */
#include "player/Zoom.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace {
constexpr float kZoomPerScroll = 0.05f;
} // namespace

REFLECT_BEGIN(Zoom, Behaviour) {
    t.Field("camera", &Zoom::camera);
    t.Field("defaultFOV", &Zoom::defaultFOV);
    t.Field("maxZoomFOV", &Zoom::maxZoomFOV);
    t.Field("currentZoom", &Zoom::currentZoom);
    t.Field("sensitivity", &Zoom::sensitivity);
}

void Zoom::Awake() {
    camera = GetComponent<Camera>();
    if (camera) {
        defaultFOV = camera->fieldOfView;
    }
}

void Zoom::Update() {
    if (!camera) {
        return;
    }
    const float scroll = Input::mouseScrollDelta().y;
    // With sensitivity 1, a scroll of 2 adds 0.1.
    currentZoom = std::clamp(currentZoom + scroll * sensitivity * kZoomPerScroll, 0.0f, 1.0f);
    camera->fieldOfView = defaultFOV + (maxZoomFOV - defaultFOV) * currentZoom;
}
