// Shows a part of the UI only while the player plays with one of its devices: the touch controls
// for fingers, say. The part's objects stay active (their own active flags are what scene data
// and the game set, and their scripts run); the UI's layout walk passes a hidden part by, so it is
// neither drawn nor pressed, and it is back as soon as its device is.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"

class DeviceVisibility : public Behaviour {
    REFLECT_COMPONENT(DeviceVisibility)
public:
    bool touch = true;
    bool keyboardMouse = false;
    bool pad = false;

    // Read when the UI is walked, from the device of this very moment, so a finger that switches
    // the run to touch finds the control it lands on. A disabled component hides nothing.
    bool shown() const;
    // Shown for fingers and for nothing else: a touch control.
    bool ForTouchAlone() const { return touch && !keyboardMouse && !pad; }
    bool ShownFor(InputDevice device) const;

    // Records shown() for the frame, for scripts, the dump and the overlay to read.
    void LateUpdate() override;

private:
    bool shown_ = true; // as of the last LateUpdate
};
