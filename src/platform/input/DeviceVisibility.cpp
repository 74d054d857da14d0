/*
 * Decides whether a part of the UI shows for the device now in use, and copies the answer into a
 * reflected field once per LateUpdate.
 */
#include "platform/input/DeviceVisibility.h"

#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

REFLECT_BEGIN(DeviceVisibility, Behaviour) {
    t.Field("touch", &DeviceVisibility::touch);
    t.Field("keyboardMouse", &DeviceVisibility::keyboardMouse);
    t.Field("pad", &DeviceVisibility::pad);
    t.Field("shown", &DeviceVisibility::shown_);
}

bool DeviceVisibility::ShownFor(InputDevice device) const {
    switch (device) {
    case InputDevice::Touch:
        return touch;
    case InputDevice::KeyboardMouse:
        return keyboardMouse;
    case InputDevice::Pad:
        return pad;
    }
    // Reached only by a value outside the three cases, which hides nothing.
    return true;
}

bool DeviceVisibility::shown() const {
    // Find may give null, and with no input state the part counts as shown.
    const InputState* input = Runtime::Current().Find<InputState>();
    return !enabled() || input == nullptr || ShownFor(input->device());
}

void DeviceVisibility::LateUpdate() {
    shown_ = shown();
}
