// The player's controls as the preference store keeps them: bindings, hold or toggle, the look's
// comfort options and the pad's rumble, read into the input map and written back from the
// CONTROLS screen.
#pragma once

#include "platform/input/Input.h"

#include <string>

class ControlPreferences {
public:
    ControlPreferences() = delete;

    // The keys. A binding is kept as the key's or pad button's number in KeyCode / PadButton;
    // a key not in the store reads as the default (bindings, hold, vibration on) or, for a
    // device's look sensitivity, as "CameraSensitivity", which stays the one for all devices.
    static std::string KeyBindingKey(Action action);
    static std::string PadBindingKey(Action action);
    static std::string ToggleKey(Action action); // only for the actions that offer a toggle
    static constexpr const char* kInvertLookY = "InvertLookY";
    static constexpr const char* kVibration = "Vibration";
    static constexpr const char* kMouseSensitivity = "MouseSensitivity";
    static constexpr const char* kTouchSensitivity = "TouchSensitivity";
    static constexpr const char* kPadSensitivity = "PadSensitivity";

    // The actions a player may switch between hold and toggle.
    static bool OffersToggle(Action action) {
        return action == Action::Crouch || action == Action::Run;
    }

    // Puts what the store holds into the running input map. A stored binding that names no
    // key or button is passed over; two stored bindings on one key swap as the screen does.
    static void Load();
    // Writes every action's key and pad button, so that a reset or a swap is kept whole.
    static void SaveBindings(const ControlBindings& bindings);
    // The sensitivity the player chose for a device's look, "CameraSensitivity"'s rule where
    // none is chosen.
    static float LookSensitivity(const char* deviceKey);
};
