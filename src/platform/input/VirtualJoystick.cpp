/*
 * Turns pointer events into an offset in screen pixels and feeds it, as a fraction of the radius,
 * to two input axes. A press zeroes the offset and drags add to it; both then call Publish, which
 * moves the knob and holds the axes. Pointer up, end of drag and disabling all lead to Release,
 * which acts once for each hold.
 */
#include "platform/input/VirtualJoystick.h"

#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

#include <cmath>

REFLECT_BEGIN(VirtualJoystick, Behaviour) {
    t.Field("radius", &VirtualJoystick::radius);
    t.Field("horizontalAxis", &VirtualJoystick::horizontalAxis);
    t.Field("verticalAxis", &VirtualJoystick::verticalAxis);
    t.Field("knob", &VirtualJoystick::knob);
}

namespace {
// Screen pixels a unit of `t`'s local frame is wide.
float PixelsPerUnit(const Transform* t) {
    // A mirrored object has a negative scale, so only its size counts. A scale of zero falls back
    // to 1, since callers divide by the result.
    const float scale = t != nullptr ? std::abs(t->lossyScale().x) : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}
} // namespace

float VirtualJoystick::PixelRadius() const {
    return radius * PixelsPerUnit(transform());
}

glm::vec2 VirtualJoystick::value() const {
    const float pixels = PixelRadius();
    return pixels > 0.0f ? offset_ / pixels : glm::vec2(0.0f);
}

void VirtualJoystick::OnPointerDown(const PointerEventData&) {
    held_ = true;
    offset_ = glm::vec2(0.0f);
    Publish();
}

void VirtualJoystick::OnDrag(const PointerEventData& data) {
    held_ = true; // a drag may arrive without its press (the press began elsewhere)
    offset_ += data.delta;
    const float pixels = PixelRadius();
    const float length = glm::length(offset_);
    if (length > pixels) {
        // Pulls the offset back to the rim along its own direction: with a radius of 80 pixels,
        // (120, 160) has length 200 and becomes (48, 64). The excess is dropped, so dragging back
        // moves the knob at once.
        offset_ *= pixels > 0.0f ? pixels / length : 0.0f;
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

void VirtualJoystick::PlaceKnob() {
    if (knob) {
        // Converts pixels to the parent's units: 40 pixels under a parent scaled by 2 are 20
        // units.
        const glm::vec2 local = offset_ / PixelsPerUnit(knob->parent());
        knob->setLocalPosition(glm::vec3(local, knob->localPosition().z));
    }
}

void VirtualJoystick::Publish() {
    PlaceKnob();
    InputState& input = Runtime::Current().Get<InputState>();
    const glm::vec2 axes = value();
    input.HoldKitAxis(horizontalAxis, axes.x);
    input.HoldKitAxis(verticalAxis, axes.y);
}

void VirtualJoystick::Release(bool immediately) {
    // A second ending event for the same hold stops here, as does disabling an idle stick, so
    // neither touches the axes.
    if (!held_) {
        return;
    }
    held_ = false;
    offset_ = glm::vec2(0.0f);
    PlaceKnob();
    InputState& input = Runtime::Current().Get<InputState>();
    if (immediately) {
        input.HoldKitAxis(horizontalAxis, 0.0f);
        input.HoldKitAxis(verticalAxis, 0.0f);
    } else {
        input.ReleaseKitAxis(horizontalAxis);
        input.ReleaseKitAxis(verticalAxis);
    }
}
