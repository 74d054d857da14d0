#include "game/player/Zoom.h"

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>

namespace {
constexpr float kZoomPerScroll = 0.05f;
const std::string kZoomAxis = "Zoom";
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
    float scroll = Input::mouseScrollDelta().y;
    if (scroll != 0.0f && ScrollRect::UnderWheel() != nullptr) {
        scroll = 0.0f; // a wheel turned over a scroll view (the briefing's log) scrolls that view
    }
    currentZoom = std::clamp(currentZoom + scroll * sensitivity * kZoomPerScroll, 0.0f, 1.0f);
    // A held zoom (a pad's trigger) narrows the view only while held and never undoes the
    // wheel's: the narrower of the two shows.
    const float held = Input::GetAxis(kZoomAxis);
    camera->fieldOfView = defaultFOV + (maxZoomFOV - defaultFOV) * std::max(currentZoom, held);
}
