#include "platform/input/VirtualJoystick.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

REFLECT_BEGIN(VirtualJoystick, Behaviour) {
    t.Field("radius", &VirtualJoystick::radius);
    t.Field("horizontalAxis", &VirtualJoystick::horizontalAxis);
    t.Field("verticalAxis", &VirtualJoystick::verticalAxis);
}

glm::vec2 VirtualJoystick::value() const {
    return radius > 0.0f ? offset_ / radius : glm::vec2(0.0f);
}

void VirtualJoystick::OnPointerDown(const PointerEventData&) {
    held_ = true;
    offset_ = glm::vec2(0.0f);
    Publish();
}

void VirtualJoystick::OnDrag(const PointerEventData& data) {
    held_ = true; // a drag may arrive without its press (the press began elsewhere)
    offset_ += data.delta;
    const float length = glm::length(offset_);
    if (length > radius) {
        offset_ *= radius > 0.0f ? radius / length : 0.0f;
    }
    Publish();
}

void VirtualJoystick::OnPointerUp(const PointerEventData&) {
    Release(false);
}

void VirtualJoystick::OnEndDrag(const PointerEventData&) {
    Release(false);
}

void VirtualJoystick::OnDisable() {
    Release(true);
}

void VirtualJoystick::Publish() {
    InputState& input = Runtime::Current().Get<InputState>();
    const glm::vec2 axes = value();
    input.HoldKitAxis(horizontalAxis, axes.x);
    input.HoldKitAxis(verticalAxis, axes.y);
}

void VirtualJoystick::Release(bool immediately) {
    if (!held_) {
        return;
    }
    held_ = false;
    offset_ = glm::vec2(0.0f);
    InputState& input = Runtime::Current().Get<InputState>();
    if (immediately) {
        input.HoldKitAxis(horizontalAxis, 0.0f);
        input.HoldKitAxis(verticalAxis, 0.0f);
    } else {
        input.ReleaseKitAxis(horizontalAxis);
        input.ReleaseKitAxis(verticalAxis);
    }
}
