/*
 * Keeps the fixed table of actions with their default key and pad button, and swaps the player's
 * own bindings on top of it. Lookups scan an array laid out in enum order and turn the position
 * found into an Action, so a miss lands one past the end, which is Action::Count. Keys and pad
 * buttons share the same two templates, told apart by the array passed and the value that means
 * unbound.
 */
#include "platform/input/ControlBindings.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace {
// In the order of the Action enum; the CONTROLS screen lists them in this order too.
constexpr std::array<ActionInfo, kActionCount> kActions = {{
    {"MoveForward", "WALK FORWARD", KeyCode::W, PadButton::Count},
    {"MoveBack", "WALK BACK", KeyCode::S, PadButton::Count},
    {"MoveLeft", "WALK LEFT", KeyCode::A, PadButton::Count},
    {"MoveRight", "WALK RIGHT", KeyCode::D, PadButton::Count},
    {"LookLeft", "LOOK LEFT", KeyCode::None, PadButton::Count},
    {"LookRight", "LOOK RIGHT", KeyCode::None, PadButton::Count},
    {"LookUp", "LOOK UP", KeyCode::None, PadButton::Count},
    {"LookDown", "LOOK DOWN", KeyCode::None, PadButton::Count},
    {"Run", "RUN", KeyCode::LeftShift, PadButton::LeftStick},
    {"Jump", "JUMP", KeyCode::Space, PadButton::A},
    {"Crouch", "CROUCH", KeyCode::C, PadButton::B},
    {"Fire", "FIRE", KeyCode::RightControl, PadButton::RightTrigger},
    {"Use", "USE", KeyCode::E, PadButton::X},
    {"Reload", "RELOAD", KeyCode::R, PadButton::Y},
    {"Melee", "MELEE", KeyCode::V, PadButton::RightShoulder},
    {"Weapon1", "WEAPON 1", KeyCode::Alpha1, PadButton::Count},
    {"Weapon2", "WEAPON 2", KeyCode::Alpha2, PadButton::Count},
    {"Weapon3", "WEAPON 3", KeyCode::Alpha3, PadButton::Count},
    {"Gun", "GUN", KeyCode::G, PadButton::Count},
    {"Thermometer", "THERMOMETER", KeyCode::T, PadButton::Count},
    {"NextEntry", "NEXT ENTRY", KeyCode::N, PadButton::Count},
    {"ChooseZone", "CHOOSE ZONE", KeyCode::F, PadButton::Count},
    {"Pause", "PAUSE", KeyCode::P, PadButton::Start},
    {"Zoom", "ZOOM", KeyCode::None, PadButton::LeftTrigger},
}};

// The unbound value has to be turned away first, since several actions may hold it at once: with
// the default keys, a search for KeyCode::None would stop at LookLeft and call it the owner.
template <class T, class Array> Action ActionHolding(const Array& values, T value, T none) {
    if (value == none) {
        return Action::Count;
    }
    const auto it = std::find(values.begin(), values.end(), value);
    return static_cast<Action>(it - values.begin());
}

// Gives `action` the binding `value` in `bindings`, swapping with the action that had it.
template <class T, class Array> Action Bind(Array& bindings, Action action, T value, T none) {
    const Action previous = ActionHolding(bindings, value, none);
    const std::size_t index = static_cast<std::size_t>(action);
    // Binding an action to what it already has changes nothing, and Count tells the caller that no
    // other action was touched.
    if (previous == action) {
        return Action::Count;
    }
    if (previous != Action::Count) {
        // Must come before the line that overwrites the old value. Putting Jump on E from the
        // defaults first gives Use the Space key, then gives Jump E, and returns Use. With `value`
        // unbound there is no previous owner, so the action just loses its binding.
        bindings[static_cast<std::size_t>(previous)] = bindings[index];
    }
    bindings[index] = value;
    return previous;
}
} // namespace

const ActionInfo& InfoOf(Action action) {
    // Action::Count is one past the table, so a caller with a lookup's result checks for it before
    // coming here.
    return kActions[static_cast<std::size_t>(action)];
}

Action ActionFromName(std::string_view name) {
    const auto it = std::find_if(kActions.begin(), kActions.end(),
                                 [name](const ActionInfo& info) { return info.name == name; });
    return static_cast<Action>(it - kActions.begin());
}

// Searches the defaults and not the bindings in force: E still gives Use after the player has
// moved Use elsewhere.
Action ActionWithDefaultKey(KeyCode key) {
    if (key == KeyCode::None) {
        return Action::Count;
    }
    const auto it = std::find_if(kActions.begin(), kActions.end(),
                                 [key](const ActionInfo& info) { return info.defaultKey == key; });
    return static_cast<Action>(it - kActions.begin());
}

ControlBindings::ControlBindings() {
    ResetToDefaults();
}

// Covers keys and pad buttons; the hold or toggle choices in toggled_ stay as they are.
void ControlBindings::ResetToDefaults() {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        keys_[i] = kActions[i].defaultKey;
        pads_[i] = kActions[i].defaultPad;
    }
}

Action ControlBindings::ActionOnKey(KeyCode key) const {
    return ActionHolding(keys_, key, KeyCode::None);
}

Action ControlBindings::ActionOnPad(PadButton button) const {
    return ActionHolding(pads_, button, PadButton::Count);
}

Action ControlBindings::BindKey(Action action, KeyCode key) {
    return Bind(keys_, action, key, KeyCode::None);
}

Action ControlBindings::BindPad(Action action, PadButton button) {
    return Bind(pads_, action, button, PadButton::Count);
}
