/*
 * Copies the stored controls into the running InputState and writes bindings back under the same
 * key strings. Load starts from a default ControlBindings, overlays the stored values that pass
 * their checks and hands over the whole set at once. The look sensitivities follow as factors on
 * the shared one from FirstPersonLook.
 */
#include "game/player/ControlPreferences.h"

#include "game/player/FirstPersonLook.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PlayerPrefs.h"

#include <cstddef>

namespace {
bool IsKnownKey(std::int32_t value) {
    return value > 0 && KeyCodeName(static_cast<KeyCode>(value)) != "None";
}

bool IsKnownPadButton(std::int32_t value) {
    return value >= 0 && value <= static_cast<std::int32_t>(PadButton::Count); // Count: none
}

Action ActionAt(std::size_t index) {
    return static_cast<Action>(index);
}
} // namespace

// Saved bindings are found by this text, so a changed prefix or action name leaves the old ones
// unread.
std::string ControlPreferences::KeyBindingKey(Action action) {
    return "KeyBinding." + std::string(InfoOf(action).name);
}

std::string ControlPreferences::PadBindingKey(Action action) {
    return "PadBinding." + std::string(InfoOf(action).name);
}

std::string ControlPreferences::ToggleKey(Action action) {
    return std::string(InfoOf(action).name) + "Toggle";
}

float ControlPreferences::LookSensitivity(const char* deviceKey) {
    // HasKey decides, not the value: a device's stored 0 is returned as 0.
    return PlayerPrefs::HasKey(deviceKey) ? PlayerPrefs::GetFloat(deviceKey)
                                          : FirstPersonLook::SavedSensitivity();
}

void ControlPreferences::Load() {
    ControlBindings bindings;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const Action action = ActionAt(i);
        const std::string keyKey = KeyBindingKey(action);
        if (PlayerPrefs::HasKey(keyKey)) {
            const std::int32_t key = PlayerPrefs::GetInt(keyKey);
            // IsKnownKey turns 0 down, so it is let through here: a stored 0 replaces the default
            // key instead of leaving it.
            if (key == 0 || IsKnownKey(key)) {
                bindings.BindKey(action, static_cast<KeyCode>(key));
            }
        }
        const std::string padKey = PadBindingKey(action);
        if (PlayerPrefs::HasKey(padKey)) {
            const std::int32_t pad = PlayerPrefs::GetInt(padKey, -1);
            if (IsKnownPadButton(pad)) {
                bindings.BindPad(action, static_cast<PadButton>(pad));
            }
        }
        if (OffersToggle(action)) {
            bindings.SetToggled(action, PlayerPrefs::GetInt(ToggleKey(action), 0) != 0);
        }
    }
    InputState& input = Runtime::Current().Get<InputState>();
    input.SetBindings(bindings);

    // The look multiplies every device's axis by the one saved sensitivity; a device's own
    // sensitivity is the factor that turns that one into the device's.
    const float shared = FirstPersonLook::SavedSensitivity();
    LookComfort comfort;
    // With 0.4 saved for all devices and 0.6 for the mouse the factor is 1.5, and 0.4 * 1.5 gives
    // 0.6 back. The division needs a shared value other than 0, which SavedSensitivity ensures.
    comfort.mouse = LookSensitivity(kMouseSensitivity) / shared;
    comfort.touch = LookSensitivity(kTouchSensitivity) / shared;
    comfort.pad = LookSensitivity(kPadSensitivity) / shared;
    comfort.invertY = PlayerPrefs::GetInt(kInvertLookY, 0) != 0;
    comfort.vibration = PlayerPrefs::GetInt(kVibration, 1) != 0;
    input.SetComfort(comfort);
}

void ControlPreferences::SaveBindings(const ControlBindings& bindings) {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const Action action = ActionAt(i);
        // The enum numbers are what is saved, so renumbering KeyCode or PadButton would make old
        // saves name other keys.
        PlayerPrefs::SetInt(KeyBindingKey(action), static_cast<std::int32_t>(bindings.key(action)));
        PlayerPrefs::SetInt(PadBindingKey(action), static_cast<std::int32_t>(bindings.pad(action)));
    }
}
