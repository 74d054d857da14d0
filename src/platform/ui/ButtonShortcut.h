// Presses an on-screen button from the keyboard, so that a desktop player reaches it with one
// key as a touch player taps it: only while the button is shown and can be pressed. A shortcut
// on Escape also answers a pad's B (the "Cancel" button), so back buttons take it.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"

class ButtonShortcut : public Behaviour {
    REFLECT_COMPONENT(ButtonShortcut)
public:
    KeyCode key = KeyCode::None;

    void Update() override;
};
