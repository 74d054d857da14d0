// An on-screen area that turns finger drags into look movement ("Mouse X" / "Mouse Y"), at the
// same scale as the mouse, for the frame the drag happens in.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/input/Input.h"

#include <string>

class TouchPad : public Behaviour, public IPointerDownHandler, public IDragHandler {
    REFLECT_COMPONENT(TouchPad)
public:
    float sensitivity = InputState::kLookPerPixel; // axis units a pixel
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";

    // A press on the pad is the pad's, so it does not reach controls behind it.
    void OnPointerDown(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& data) override;
};
