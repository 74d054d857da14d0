/*
 * Turns a finger's press into one hold on the shared InputState, and the finger's lift or the
 * component's disabling into the matching release, with pressedLook shown in between.
 */
#include "platform/input/TouchButton.h"

#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

REFLECT_BEGIN(TouchButton, Behaviour) {
    t.Field("buttonName", &TouchButton::buttonName);
    t.Field("key", &TouchButton::key);
    t.Field("pressedLook", &TouchButton::pressedLook);
}

void TouchButton::OnPointerDown(const PointerEventData&) {
    // A second finger adds no hold, so the first one to lift ends the press for both.
    if (pressed_) {
        return;
    }
    pressed_ = true;
    if (pressedLook) {
        pressedLook->SetActive(true);
    }
    heldButton_ = buttonName;
    heldKey_ = key;
    InputState& input = Runtime::Current().Get<InputState>();
    if (!heldButton_.empty()) {
        input.PressKitButton(heldButton_);
    }
    if (heldKey_ != KeyCode::None) {
        input.PressKitKey(heldKey_);
    }
}

void TouchButton::OnPointerUp(const PointerEventData&) {
    Release();
}

void TouchButton::OnDisable() {
    Release();
}

void TouchButton::Release() {
    // A disable after the lift ends here; releasing twice could drop another control's hold on the
    // same button or key.
    if (!pressed_) {
        return;
    }
    pressed_ = false;
    if (pressedLook) {
        pressedLook->SetActive(false);
    }
    InputState& input = Runtime::Current().Get<InputState>();
    if (!heldButton_.empty()) {
        input.ReleaseKitButton(heldButton_);
    }
    if (heldKey_ != KeyCode::None) {
        input.ReleaseKitKey(heldKey_);
    }
}
