// The player's controls: which key and which pad button does each of the game's actions.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Defined in Input.h, which holds the bindings in force.
enum class KeyCode;
enum class PadButton;

// Everything the player can rebind. Game code names an action either through this enum or,
// where scene data names keys (a shortcut, an on-screen button, a run key field), through the
// action's default key: the input map reads a default key as its action, wherever it is bound.
enum class Action {
    MoveForward,
    MoveBack,
    MoveLeft,
    MoveRight,
    LookLeft,
    LookRight,
    LookUp,
    LookDown,
    Run,
    Jump,
    Crouch,
    Fire,
    Use,
    Reload,
    Melee,
    Weapon1,
    Weapon2,
    Weapon3,
    Gun,
    Thermometer,
    NextEntry,
    ChooseZone,
    Pause,
    Zoom,
    Count,
};
constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

// What the table knows of an action from the start.
struct ActionInfo {
    std::string_view name;  // the preference keys' part: "Fire"
    std::string_view label; // what the CONTROLS screen calls it: "FIRE"
    KeyCode defaultKey;     // KeyCode::None: no key until the player gives it one
    PadButton defaultPad;   // PadButton::Count: no pad button
};
const ActionInfo& InfoOf(Action action);
// Action::Count when no action is known by that name.
Action ActionFromName(std::string_view name);
// The action whose default key is `key`; Action::Count for a key that names no action.
Action ActionWithDefaultKey(KeyCode key);

// The bindings in force: one key and one pad button per action, at most one action per key and
// per pad button (binding a taken one swaps the two actions' bindings).
class ControlBindings {
public:
    ControlBindings();

    KeyCode key(Action action) const { return keys_[Index(action)]; }
    PadButton pad(Action action) const { return pads_[Index(action)]; }
    // The action bound to `key` / `button`; Action::Count when none is.
    Action ActionOnKey(KeyCode key) const;
    Action ActionOnPad(PadButton button) const;

    // Binds `key` to `action`. The action that had `key` takes `action`'s old key, so no key
    // does two things and no action is left without the key it had; returns that action
    // (Action::Count when the key was free).
    Action BindKey(Action action, KeyCode key);
    Action BindPad(Action action, PadButton button);
    void ResetToDefaults();

    // Hold or toggle: a toggled action stays held from one press to the next.
    bool toggled(Action action) const { return toggled_[Index(action)]; }
    void SetToggled(Action action, bool toggled) { toggled_[Index(action)] = toggled; }

private:
    static std::size_t Index(Action action) { return static_cast<std::size_t>(action); }

    std::array<KeyCode, kActionCount> keys_{};
    std::array<PadButton, kActionCount> pads_{};
    std::array<bool, kActionCount> toggled_{};
};
