/*
 * Keeps the last position of each finger on one control and turns pointer events into the editor's
 * press, drag, pinch and drop calls. A drag moves the control, and with exactly two fingers far
 * enough apart it also resizes it.
 */
#include "game/menu/TouchLayoutHandle.h"

#include "game/menu/TouchLayoutEditor.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(TouchLayoutHandle, Behaviour) {
    t.Field("editor", &TouchLayoutHandle::editor);
    t.Field("control", &TouchLayoutHandle::control);
}

namespace {
// Closer than this the fingers' spread says nothing about a size.
constexpr float kSmallestSpread = 8.0f; // pixels
} // namespace

void TouchLayoutHandle::OnPointerDown(const PointerEventData& data) {
    fingers_[data.pointerId] = data.position;
    if (editor) {
        editor->PressControl(static_cast<std::size_t>(control));
    }
}

void TouchLayoutHandle::OnPointerUp(const PointerEventData& data) {
    fingers_.erase(data.pointerId);
}

void TouchLayoutHandle::OnDrag(const PointerEventData& data) {
    if (!editor) {
        return;
    }
    const auto index = static_cast<std::size_t>(control);
    editor->PressControl(index);
    // Measured before the moved finger's new position is stored, or both spreads would be equal
    // and the ratio 1. One finger moving 20 pixels outward from a spread of 100 moves the control
    // by 10 and pinches it by 1.2.
    const float before = FingerSpread();
    if (const auto finger = fingers_.find(data.pointerId); finger != fingers_.end()) {
        finger->second = data.position;
    }
    const float after = FingerSpread();
    if (before >= kSmallestSpread && after >= kSmallestSpread) {
        // Two fingers: the control follows the point between them and grows with their spread.
        editor->DragControl(index, data.delta * 0.5f);
        editor->PinchControl(index, after / before);
    } else {
        editor->DragControl(index, data.delta);
    }
}

void TouchLayoutHandle::OnEndDrag(const PointerEventData& data) {
    // OnPointerUp may have erased this finger already; erasing a missing id does nothing.
    fingers_.erase(data.pointerId);
    if (editor) {
        editor->DropControl(static_cast<std::size_t>(control));
    }
}

float TouchLayoutHandle::FingerSpread() const {
    if (fingers_.size() != 2) {
        return 0.0f;
    }
    return glm::length(fingers_.begin()->second - std::next(fingers_.begin())->second);
}
