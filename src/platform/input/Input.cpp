/*
 * Turns queued keyboard, mouse, pad and touch events, and the presses of on-screen controls, into
 * the keys, buttons and axes that scripts read. BeginFrame clears the last frame's edges, applies
 * the queue, then derives sticks, look and key axes. The sources keep separate stores; a refresh
 * asks them all whether a key or button is held and records a down or up only when the answer
 * changes. Held keys are filed under an action's default key, so rebinding changes what feeds an
 * entry and not the name it is read by. The static Input functions forward to the current
 * runtime's InputState.
 */
#include "platform/input/Input.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceVisibility.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchPad.h"
#include "platform/input/VirtualJoystick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {
struct KeyName {
    KeyCode key;
    std::string_view name;
};

// Read in both directions, by name and by key, and also walked by RefreshAllKeys: a key left out
// of here would keep its old state when the bindings change.
constexpr std::array kKeyNames = {
    KeyName{KeyCode::A, "A"},
    KeyName{KeyCode::B, "B"},
    KeyName{KeyCode::C, "C"},
    KeyName{KeyCode::D, "D"},
    KeyName{KeyCode::E, "E"},
    KeyName{KeyCode::F, "F"},
    KeyName{KeyCode::G, "G"},
    KeyName{KeyCode::H, "H"},
    KeyName{KeyCode::I, "I"},
    KeyName{KeyCode::J, "J"},
    KeyName{KeyCode::K, "K"},
    KeyName{KeyCode::L, "L"},
    KeyName{KeyCode::M, "M"},
    KeyName{KeyCode::N, "N"},
    KeyName{KeyCode::O, "O"},
    KeyName{KeyCode::P, "P"},
    KeyName{KeyCode::Q, "Q"},
    KeyName{KeyCode::R, "R"},
    KeyName{KeyCode::S, "S"},
    KeyName{KeyCode::T, "T"},
    KeyName{KeyCode::U, "U"},
    KeyName{KeyCode::V, "V"},
    KeyName{KeyCode::W, "W"},
    KeyName{KeyCode::X, "X"},
    KeyName{KeyCode::Y, "Y"},
    KeyName{KeyCode::Z, "Z"},
    KeyName{KeyCode::Alpha0, "Alpha0"},
    KeyName{KeyCode::Alpha1, "Alpha1"},
    KeyName{KeyCode::Alpha2, "Alpha2"},
    KeyName{KeyCode::Alpha3, "Alpha3"},
    KeyName{KeyCode::Alpha4, "Alpha4"},
    KeyName{KeyCode::Alpha5, "Alpha5"},
    KeyName{KeyCode::Alpha6, "Alpha6"},
    KeyName{KeyCode::Alpha7, "Alpha7"},
    KeyName{KeyCode::Alpha8, "Alpha8"},
    KeyName{KeyCode::Alpha9, "Alpha9"},
    KeyName{KeyCode::Space, "Space"},
    KeyName{KeyCode::Return, "Return"},
    KeyName{KeyCode::Escape, "Escape"},
    KeyName{KeyCode::Tab, "Tab"},
    KeyName{KeyCode::Backspace, "Backspace"},
    KeyName{KeyCode::LeftShift, "LeftShift"},
    KeyName{KeyCode::RightShift, "RightShift"},
    KeyName{KeyCode::LeftControl, "LeftControl"},
    KeyName{KeyCode::RightControl, "RightControl"},
    KeyName{KeyCode::LeftAlt, "LeftAlt"},
    KeyName{KeyCode::RightAlt, "RightAlt"},
    KeyName{KeyCode::UpArrow, "UpArrow"},
    KeyName{KeyCode::DownArrow, "DownArrow"},
    KeyName{KeyCode::LeftArrow, "LeftArrow"},
    KeyName{KeyCode::RightArrow, "RightArrow"},
    KeyName{KeyCode::F1, "F1"},
    KeyName{KeyCode::F2, "F2"},
    KeyName{KeyCode::F3, "F3"},
    KeyName{KeyCode::F4, "F4"},
    KeyName{KeyCode::F5, "F5"},
    KeyName{KeyCode::F6, "F6"},
    KeyName{KeyCode::F7, "F7"},
    KeyName{KeyCode::F8, "F8"},
    KeyName{KeyCode::F9, "F9"},
    KeyName{KeyCode::F10, "F10"},
    KeyName{KeyCode::F11, "F11"},
    KeyName{KeyCode::F12, "F12"},
};

// The position in this list is the PadButton value, so the order must match the enum. A name that
// is not found gives the size of the list, which is PadButton::Count.
constexpr std::array<std::string_view, static_cast<std::size_t>(PadButton::Count)> kPadButtonNames =
    {"A",
     "B",
     "X",
     "Y",
     "Back",
     "Start",
     "LeftStick",
     "RightStick",
     "LeftShoulder",
     "RightShoulder",
     "DPadUp",
     "DPadDown",
     "DPadLeft",
     "DPadRight",
     "LeftTrigger",
     "RightTrigger"};
// Indexed by PadAxis in the same way. The two trigger names stand in both lists, since a trigger
// is read as an axis and as a button.
constexpr std::array<std::string_view, static_cast<std::size_t>(PadAxis::Count)> kPadAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

InputState& state() {
    return Runtime::Current().Get<InputState>();
}
} // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    for (const KeyName& k : kKeyNames) {
        if (k.name == name) {
            return k.key;
        }
    }
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    for (const KeyName& k : kKeyNames) {
        if (k.key == key) {
            return k.name;
        }
    }
    return "None";
}

PadButton PadButtonFromName(std::string_view name) {
    const auto it = std::find(kPadButtonNames.begin(), kPadButtonNames.end(), name);
    return static_cast<PadButton>(it - kPadButtonNames.begin());
}

PadAxis PadAxisFromName(std::string_view name) {
    const auto it = std::find(kPadAxisNames.begin(), kPadAxisNames.end(), name);
    return static_cast<PadAxis>(it - kPadAxisNames.begin());
}

// None is added by hand because kKeyNames has no entry for it.
std::vector<std::pair<std::string, int>> EnumNames<KeyCode>::Get() {
    std::vector<std::pair<std::string, int>> names = {{"None", static_cast<int>(KeyCode::None)}};
    for (const KeyName& k : kKeyNames) {
        names.emplace_back(std::string(k.name), static_cast<int>(k.key));
    }
    return names;
}

namespace {
// Keys that also press a named button. The game's buttons follow the bindings (their keys are
// actions' default keys); the menus' keys are read as pressed on the board whatever an action
// does with them, so a player who puts the look on the arrows still has them in every menu.
struct ButtonBinding {
    std::string_view button;
    // KeyCode::None fills a slot that is not used.
    std::array<KeyCode, 2> keys;
    bool leftMouse;
    bool menu;
};
constexpr std::array kButtonBindings = {
    ButtonBinding{"Jump", {KeyCode::Space, KeyCode::None}, false, false},
    ButtonBinding{"Fire1", {KeyCode::RightControl, KeyCode::None}, true, false},
    ButtonBinding{"Interact", {KeyCode::E, KeyCode::None}, false, false},
    ButtonBinding{"Submit", {KeyCode::Return, KeyCode::None}, false, true},
    ButtonBinding{"Cancel", {KeyCode::Escape, KeyCode::None}, false, true},
    ButtonBinding{"UiUp", {KeyCode::UpArrow, KeyCode::None}, false, true},
    ButtonBinding{"UiDown", {KeyCode::DownArrow, KeyCode::None}, false, true},
    ButtonBinding{"UiLeft", {KeyCode::LeftArrow, KeyCode::None}, false, true},
    ButtonBinding{"UiRight", {KeyCode::RightArrow, KeyCode::None}, false, true},
    ButtonBinding{"UiNext", {KeyCode::Tab, KeyCode::None}, false, true},
};
// The menu's pad buttons, which are not rebound; they press their named button besides what
// the action bound to the same pad button does (A both jumps and confirms in a menu, B both
// crouches and goes back).
struct PadBinding {
    PadButton button;
    std::string_view name;
};
constexpr std::array kPadBindings = {
    PadBinding{PadButton::A, "Submit"},        PadBinding{PadButton::B, "Cancel"},
    PadBinding{PadButton::DPadUp, "UiUp"},     PadBinding{PadButton::DPadDown, "UiDown"},
    PadBinding{PadButton::DPadLeft, "UiLeft"}, PadBinding{PadButton::DPadRight, "UiRight"},
};
// The pause action's pad button presses this named button instead of the pause key: the pad
// opens the pause menu as the on-screen pause button does.
constexpr std::string_view kPadPause = "Pause";
// The left stick as menu directions: the button and the stick direction it stands for.
struct StickDirection {
    std::string_view button;
    glm::vec2 direction;
};
constexpr std::array kStickDirections = {
    StickDirection{"UiUp", {0.0f, 1.0f}},
    StickDirection{"UiDown", {0.0f, -1.0f}},
    StickDirection{"UiLeft", {-1.0f, 0.0f}},
    StickDirection{"UiRight", {1.0f, 0.0f}},
};

// A stick's deflection past a radial dead zone, rescaled so the edge of the dead zone is 0 and
// full deflection is 1 (never more: a stick's corners read past 1 on many pads).
glm::vec2 StickPastDeadZone(glm::vec2 raw, float deadZone) {
    const float length = glm::length(raw);
    // Also keeps the division by `length` below away from a stick at dead centre. With a dead zone
    // of 0.2, a deflection of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, in the direction the stick had.
    if (length <= deadZone) {
        return glm::vec2(0.0f);
    }
    const float scaled = std::min((length - deadZone) / (1.0f - deadZone), 1.0f);
    return raw * (scaled / length);
}

float TriggerPastDeadZone(float raw, float deadZone) {
    // The same rescaling for a single value: with a dead zone of 0.2, a pull of 0.6 reads as 0.5.
    return raw <= deadZone ? 0.0f : std::min((raw - deadZone) / (1.0f - deadZone), 1.0f);
}
constexpr std::string_view kFire = "Fire1";

// Keys that move an axis: `positive` keys count +1, `negative` keys -1; `component` is where
// the ramped value lives in keyMove_ (and the pad's left stick in padMove_).
// The walk keys are named by their actions' default keys, so they follow the bindings.
struct KeyAxis {
    std::string_view axis;
    std::array<KeyCode, 2> positive;
    std::array<KeyCode, 2> negative;
    int component;
};
constexpr std::array kKeyAxes = {
    KeyAxis{"Horizontal", {KeyCode::D, KeyCode::RightArrow}, {KeyCode::A, KeyCode::LeftArrow}, 0},
    KeyAxis{"Vertical", {KeyCode::W, KeyCode::UpArrow}, {KeyCode::S, KeyCode::DownArrow}, 1},
};

float Held(bool held) {
    return held ? 1.0f : 0.0f;
}

// One step of a key-driven axis toward `target` (-1, 0 or 1). Pressing the other way first
// drops to 0, as a player turning on the spot expects no drift back the old way.
float RampToward(float current, float target, float step) {
    // The drop to 0 and the first step the new way happen in the same call: from 0.6 toward -1
    // with a step of 0.25, the result is -0.25.
    if (current * target < 0.0f) {
        current = 0.0f;
    }
    // The min and max stop the value at the target, so a long frame cannot overshoot it and a
    // value already there stays put.
    return current < target ? std::min(current + step, target) : std::max(current - step, target);
}

float ValueOr0(const std::unordered_map<std::string, float>& values, const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? 0.0f : it->second;
}
} // namespace

void InputState::QueueEvent(InputEvent event) {
    // Events wait here until BeginFrame, so device input does not change halfway through a frame.
    // The on-screen controls' key and button presses take effect at once instead.
    queued_.push_back(std::move(event));
}

void InputState::BeginFrame() {
    // Only what belongs to a single frame is cleared. The held sets stay, as they change on a
    // press or a release and not with the frame.
    down_.clear();
    up_.clear();
    downButtons_.clear();
    upButtons_.clear();
    takenDowns_.clear();
    scroll_ = glm::vec2(0.0f);
    look_ = glm::vec2(0.0f);
    rumbles_.clear();
    physicalDown_ = KeyCode::None;
    padDown_ = PadButton::Count;
    for (auto& [axis, delta] : kitDeltas_) {
        delta = 0.0f; // the entries stay, so a steady drag does not allocate
    }
    // A released on-screen axis falls to 0 here and not at its release, so a value set and let go
    // within one frame can still be read in that frame.
    for (const std::string& axis : kitReleases_) {
        kitAxes_[axis] = 0.0f;
    }
    kitReleases_.clear();
    for (const InputEvent& e : queued_) {
        Apply(e);
    }
    queued_.clear();
    // Once all of the frame's axis events are in: a stick swept from one side to a diagonal
    // within a frame never pressed a direction the frame does not end on.
    if (std::exchange(padAxesMoved_, false)) {
        RefreshPadDerived();
    }
    // The stick gives a turning rate; the look axes are movement for this frame, as the mouse's.
    padLook_ = padLookRate_ * Time::unscaledDeltaTime();
    // Read after the queue has been applied, so this frame's presses count. Opposite directions
    // held together cancel to 0.
    const glm::vec2 lookKeys(Held(GetAction(Action::LookRight)) - Held(GetAction(Action::LookLeft)),
                             Held(GetAction(Action::LookUp)) - Held(GetAction(Action::LookDown)));
    // A rate times the frame's length, so the view turns equally fast at any frame rate.
    keyLook_ = lookKeys * (kKeyLookPerSecond * Time::unscaledDeltaTime());
    // Mouse, pad and keys each flip their own share of the look where it is worked out, since
    // GetAxis only adds the shares up.
    if (comfort_.invertY) {
        keyLook_.y = -keyLook_.y;
    }
    RampKeyAxes(Time::unscaledDeltaTime());
}

void InputState::RampKeyAxes(float seconds) {
    // The share of a full ramp this frame covers: a frame half as long as kKeyAxisRampSeconds
    // moves the axis by 0.5.
    const float step = seconds / kKeyAxisRampSeconds;
    auto anyHeld = [this](const std::array<KeyCode, 2>& keys) {
        // Reads held_, where D means whatever key or pad button walks right. RightArrow is no
        // action's default, so it counts only while no action is bound to it, or while an
        // on-screen control presses it.
        return std::any_of(keys.begin(), keys.end(),
                           [this](KeyCode k) { return held_.count(k) != 0; });
    };
    for (const KeyAxis& keyAxis : kKeyAxes) {
        const float target =
            (anyHeld(keyAxis.positive) ? 1.0f : 0.0f) - (anyHeld(keyAxis.negative) ? 1.0f : 0.0f);
        float& value = keyMove_[keyAxis.component];
        value = RampToward(value, target, step);
    }
}

void InputState::Apply(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Kind::KeyDown:
        device_ = InputDevice::KeyboardMouse;
        // The insert fails for a key that is already down, so a repeated KeyDown is not a new
        // press. Only the first fresh key of the frame is kept in physicalDown_.
        if (eventKeys_.insert(e.key).second && physicalDown_ == KeyCode::None) {
            physicalDown_ = e.key;
        }
        RefreshPhysicalKey(e.key);
        if (e.key == KeyCode::Escape && mouseHeld()) {
            // This Escape only frees the mouse: the press is taken, so it neither pauses nor
            // presses a back button.
            freedByPlayer_ = true;
            takenDowns_.push_back("Cancel");
        }
        break;
    case InputEvent::Kind::KeyUp:
        eventKeys_.erase(e.key);
        RefreshPhysicalKey(e.key);
        break;
    case InputEvent::Kind::ButtonDown:
        eventButtons_.insert(e.name);
        RefreshButton(e.name);
        break;
    case InputEvent::Kind::ButtonUp:
        eventButtons_.erase(e.name);
        RefreshButton(e.name);
        break;
    case InputEvent::Kind::Axis:
        // An absolute value that stays until the next event for the same axis, unlike scroll and
        // look, which add up over a frame and start again from 0.
        axes_[e.name] = e.value;
        break;
    case InputEvent::Kind::Scroll:
        scroll_.y += e.value;
        NoteMouse();
        break;
    case InputEvent::Kind::MouseButtonDown:
    case InputEvent::Kind::MouseButtonUp: {
        const bool down = e.kind == InputEvent::Kind::MouseButtonDown;
        if (down) {
            // Only a press counts as taking up the mouse; letting go does not change the device.
            NoteMouse();
        }
        // For mouse buttons `value` carries the button's number: 0 drives Fire1 and 1 holds the
        // look. Any other number does no more than note the mouse.
        if (e.value == 0.0f) {
            // A press on an on-screen control is that control's, not a shot.
            leftMouseFire_ = down && !e.overUi;
            RefreshButton(std::string(kFire));
        } else if (e.value == 1.0f) {
            rightMouseLook_ = down;
        }
        break;
    }
    case InputEvent::Kind::MouseMove:
        if (e.vector != glm::vec2(0.0f)) {
            NoteMouse(); // a window sends a still move when the pointer enters it
        }
        // With the mouse neither captured nor held by its look button, a move is only a sign of
        // the device in use and turns nothing.
        if (e.captured || rightMouseLook_) {
            // Mouse pixels become look here, and only here: see kMouseLookPerPixel.
            glm::vec2 look = e.vector * (kMouseLookPerPixel * comfort_.mouse);
            if (comfort_.invertY) {
                look.y = -look.y;
            }
            look_ += look;
        }
        break;
    case InputEvent::Kind::PadButtonDown:
    case InputEvent::Kind::PadButtonUp:
        if (e.kind == InputEvent::Kind::PadButtonDown) {
            device_ = InputDevice::Pad;
        }
        ApplyPadButton(e.padButton, e.kind == InputEvent::Kind::PadButtonDown);
        break;
    case InputEvent::Kind::PadAxis:
        // A resting stick drifts a little on many pads; that is not the player taking it up.
        if (std::abs(e.value) > kPadMoveDeadZone) {
            device_ = InputDevice::Pad;
        }
        // Small values are passed on too, or a stick coming back to rest would keep its last large
        // reading.
        ApplyPadAxis(e.padAxis, e.value);
        break;
    case InputEvent::Kind::Touch:
        device_ = InputDevice::Touch;
        lastTouch_ = Time::realtimeSinceStartup();
        break;
    }
}

void InputState::NoteMouse() {
    // A platform may report a touch as mouse events as well. Those that arrive within
    // kMouseAfterTouch of the last touch leave the device alone.
    if (!touchOnly_ && Time::realtimeSinceStartup() - lastTouch_ >= kMouseAfterTouch) {
        device_ = InputDevice::KeyboardMouse;
    }
}

// Switches to touch at once, and from then on mouse events cannot switch away. A key press or pad
// input still can. Turning it off leaves the device as it is until the next input.
void InputState::SetTouchOnly(bool touchOnly) {
    touchOnly_ = touchOnly;
    if (touchOnly) {
        device_ = InputDevice::Touch;
    }
}

void InputState::ApplyPadButton(PadButton button, bool down) {
    if (button >= PadButton::Count) {
        return;
    }
    bool& held = padButtons_[static_cast<std::size_t>(button)];
    // Keeps the first pad button newly pressed in the frame; a repeated down event for a held one
    // is no new press.
    if (down && !held && padDown_ == PadButton::Count) {
        padDown_ = button;
    }
    // Must be stored before the refreshes below, which read padButtons_ to learn what the pad
    // holds.
    held = down;
    for (const PadBinding& binding : kPadBindings) {
        if (binding.button == button) {
            RefreshButton(std::string(binding.name));
        }
    }
    RefreshPadAction(button);
}

// Passes a pad button on to the entry its action is read by: X with the default bindings refreshes
// the key E. Pause goes to its named button instead. Zoom and the look directions have no default
// key, so there is no entry to refresh, and GetAction reads the devices for them.
void InputState::RefreshPadAction(PadButton button) {
    const Action action = bindings_.ActionOnPad(button);
    if (action == Action::Pause) {
        RefreshButton(std::string(kPadPause));
    } else if (action != Action::Count && InfoOf(action).defaultKey != KeyCode::None) {
        RefreshKey(InfoOf(action).defaultKey);
    }
}

// A board key can feed three things: the entry under its own name, a menu button and the action
// bound to it. With Jump moved to J, pressing J leaves the entry J up, because an action owns that
// key, and then presses the entry Space, which is how Jump is read.
void InputState::RefreshPhysicalKey(KeyCode key) {
    RefreshKey(key);
    for (const ButtonBinding& binding : kButtonBindings) {
        // RefreshKey reaches the named buttons only when an entry in held_ changes. An arrow bound
        // to an action leaves its own entry unchanged, so the menu button has to be refreshed
        // here.
        if (binding.menu &&
            std::find(binding.keys.begin(), binding.keys.end(), key) != binding.keys.end()) {
            RefreshButton(std::string(binding.button));
        }
    }
    const Action action = bindings_.ActionOnKey(key);
    if (action != Action::Count && InfoOf(action).defaultKey != KeyCode::None) {
        RefreshKey(InfoOf(action).defaultKey);
    }
}

void InputState::RefreshAllKeys() {
    for (const KeyName& k : kKeyNames) {
        RefreshKey(k.key);
    }
    // No key in kButtonBindings leads to this button, so walking the keys would miss a change in
    // the pad button that pauses.
    RefreshButton(std::string(kPadPause));
}

void InputState::SetBindings(const ControlBindings& bindings) {
    bindings_ = bindings;
    // A key held through the change lets go of its old action and presses the new one straight
    // away, with the edges recorded, so no entry stays held by a binding that is gone.
    RefreshAllKeys();
}

// Only stores the raw value and marks it; BeginFrame calls RefreshPadDerived once, after the whole
// queue.
void InputState::ApplyPadAxis(PadAxis axis, float value) {
    if (axis >= PadAxis::Count) {
        return;
    }
    padAxes_[static_cast<std::size_t>(axis)] = value;
    padAxesMoved_ = true;
}

// Works out all that follows from the raw axes: walking, turning rate, trigger presses and menu
// directions. Since the look is multiplied by its own length, a stick halfway past its dead zone
// turns at 0.5 * 0.5, a quarter of the full rate.
void InputState::RefreshPadDerived() {
    auto raw = [this](PadAxis axis) { return padAxes_[static_cast<std::size_t>(axis)]; };
    padMove_ = StickPastDeadZone({raw(PadAxis::LeftX), raw(PadAxis::LeftY)}, kPadMoveDeadZone);
    const glm::vec2 look =
        StickPastDeadZone({raw(PadAxis::RightX), raw(PadAxis::RightY)}, kPadLookDeadZone);
    // Square response: fine aim near the centre, a full turn at the edge.
    padLookRate_ =
        look * glm::length(look) * (kPadLookPixelsPerSecond * kLookPerPixel * comfort_.pad);
    if (comfort_.invertY) {
        padLookRate_.y = -padLookRate_.y;
    }
    RefreshTrigger(PadButton::LeftTrigger, raw(PadAxis::LeftTrigger));
    RefreshTrigger(PadButton::RightTrigger, raw(PadAxis::RightTrigger));
    // All four are refreshed whichever way the stick went, since leaving one direction has to
    // release its button.
    for (const StickDirection& direction : kStickDirections) {
        RefreshButton(std::string(direction.button));
    }
}

// An idle trigger must reach kPadTriggerPress to go down, and a held one stays down until it falls
// below kPadTriggerRelease. With the release value the lower of the two, a finger hovering at the
// press point does not press again and again.
void InputState::RefreshTrigger(PadButton trigger, float value) {
    const bool was = padButtons_[static_cast<std::size_t>(trigger)];
    const bool now = was ? value >= kPadTriggerRelease : value >= kPadTriggerPress;
    if (now != was) {
        // Sent through the same path as a real button, so a trigger can be bound to an action and
        // can be the frame's padDown_.
        ApplyPadButton(trigger, now);
    }
}

bool InputState::StickNavigates(std::string_view button) const {
    const glm::vec2 stick(padAxes_[static_cast<std::size_t>(PadAxis::LeftX)],
                          padAxes_[static_cast<std::size_t>(PadAxis::LeftY)]);
    for (const StickDirection& direction : kStickDirections) {
        // Along the direction past the threshold, and more along it than across it, so a
        // diagonal counts as one direction only.
        if (direction.button == button) {
            // For a stick at (0.3, 0.8), UiUp has 0.8 along and 0.3 across, so it counts once 0.8
            // reaches the threshold; UiRight has the two swapped and fails. At exactly 45 degrees
            // they are equal and neither direction counts.
            const float along = glm::dot(stick, direction.direction);
            const float across =
                std::abs(stick.x * direction.direction.y - stick.y * direction.direction.x);
            return along >= kPadNavigateThreshold && along > across;
        }
    }
    return false;
}

// Joins the pad's three ways to a named button: the pause action wherever it is bound, the fixed
// menu buttons and the left stick as a direction.
bool InputState::PadHoldsButton(std::string_view button) const {
    if (button == kPadPause && PadHoldsAction(Action::Pause)) {
        return true;
    }
    for (const PadBinding& binding : kPadBindings) {
        if (binding.name == button && padButtons_[static_cast<std::size_t>(binding.button)]) {
            return true;
        }
    }
    return StickNavigates(button);
}

bool InputState::PadHoldsAction(Action action) const {
    const PadButton button = bindings_.pad(action);
    // An action with no pad button has PadButton::Count, which must not be used as an index.
    return button < PadButton::Count && padButtons_[static_cast<std::size_t>(button)];
}

// eventKeys_ holds the board's keys as pressed, before any binding. None is refused because an
// action without a key passes it in here.
bool InputState::PhysicalKeyHeld(KeyCode key) const {
    return key != KeyCode::None && eventKeys_.count(key) != 0;
}

// A count and not a flag, as two on-screen controls may press the same key and the first release
// must not let go for both.
bool InputState::KitHoldsKey(KeyCode key) const {
    auto kit = kitKeys_.find(key);
    return kit != kitKeys_.end() && kit->second > 0;
}

bool InputState::KeyHeldBySources(KeyCode key) const {
    if (KitHoldsKey(key)) {
        return true; // an on-screen control presses the action itself, not a key of the board
    }
    const Action action = ActionWithDefaultKey(key);
    // A key that is no action's default stands for itself, but only while no action is bound to
    // it. Otherwise Jump moved to J would also set off a script that reads J.
    if (action == Action::Count) {
        return PhysicalKeyHeld(key) && bindings_.ActionOnKey(key) == Action::Count;
    }
    // A default key answers for its action, so the board key asked about is the bound one: with
    // Use moved to Q, the entry E is held while Q is down. The pad's pause is left out because
    // PadHoldsButton reports it as the named button.
    return PhysicalKeyHeld(bindings_.key(action)) ||
           (action != Action::Pause && PadHoldsAction(action));
}

void InputState::RefreshKey(KeyCode key) {
    bool now = KeyHeldBySources(key);
    if (const Action action = ActionWithDefaultKey(key);
        action != Action::Count && bindings_.toggled(action)) {
        const std::size_t index = static_cast<std::size_t>(action);
        // Flips only when the source goes from up to down: the first press turns the action on,
        // its release changes nothing, and the second press turns it off. Keeping the source in
        // toggleSource_ matters because one press may refresh the same key twice, as C does for
        // Crouch, and the second pass must not flip it back.
        if (now && !toggleSource_[index]) {
            toggledOn_[index] = !toggledOn_[index];
        }
        toggleSource_[index] = now;
        now = toggledOn_[index];
    }
    const bool was = held_.count(key) != 0;
    // With no change there is no edge, so a second source pressing a held key is not a new press,
    // and the up comes when the last source lets go.
    if (now == was) {
        return;
    }
    if (now) {
        held_.insert(key);
        // A key pressed and released within one frame ends up in both down_ and up_ and is not
        // held, so a quick tap is not lost.
        down_.insert(key);
    } else {
        held_.erase(key);
        up_.insert(key);
    }
    // Comes after held_ is updated, since the game's named buttons are worked out from it.
    for (const ButtonBinding& binding : kButtonBindings) {
        if (std::find(binding.keys.begin(), binding.keys.end(), key) != binding.keys.end()) {
            RefreshButton(std::string(binding.button));
        }
    }
}

bool InputState::ButtonHeldBySources(const std::string& button) const {
    if (eventButtons_.count(button) != 0) {
        return true;
    }
    if (auto kit = kitButtons_.find(button); kit != kitButtons_.end() && kit->second > 0) {
        return true;
    }
    if (PadHoldsButton(button)) {
        return true;
    }
    for (const ButtonBinding& binding : kButtonBindings) {
        if (binding.button != button) {
            continue;
        }
        if (binding.leftMouse && leftMouseFire_) {
            return true;
        }
        for (KeyCode key : binding.keys) {
            // Menu buttons look at the board's own key, whatever it is bound to. The others look
            // at held_, so they follow the bindings, the pad and the toggles.
            const bool held = binding.menu ? PhysicalKeyHeld(key) || KitHoldsKey(key)
                                           : key != KeyCode::None && held_.count(key) != 0;
            if (held) {
                return true;
            }
        }
    }
    return false;
}

// The edge rule of RefreshKey for named buttons: with Space and an on-screen control both holding
// Jump, letting go of one records no up.
void InputState::RefreshButton(const std::string& button) {
    const bool now = ButtonHeldBySources(button);
    const bool was = heldButtons_.count(button) != 0;
    if (now == was) {
        return;
    }
    if (now) {
        heldButtons_.insert(button);
        downButtons_.insert(button);
    } else {
        heldButtons_.erase(button);
        upButtons_.insert(button);
    }
}

void InputState::RequestMouseCapture(bool wanted) {
    captureRequested_ = wanted;
    // Dropping the request also forgets that the player freed the mouse, so a later request starts
    // afresh. Asking again with true does not undo the player's Escape.
    if (!wanted) {
        freedByPlayer_ = false;
    }
}

// The first caller in a frame gets the press and later ones get false, so a single press cannot
// both close one screen and act on another. The order in which callers ask decides who has it.
bool InputState::TakeButtonDown(const std::string& name) {
    if (!GetButtonDown(name) ||
        std::find(takenDowns_.begin(), takenDowns_.end(), name) != takenDowns_.end()) {
        return false;
    }
    takenDowns_.push_back(name);
    return true;
}

void InputState::SceneTeardown() {
    // Without this a toggled run or crouch would carry over into the next scene. toggleSource_ is
    // kept on purpose of the flip rule: a key still held down is no fresh press, so the refresh
    // does not switch the action on again.
    toggledOn_ = {};
    RefreshAllKeys();
}

// Replaces the whole state, so bindings, toggles and comfort settings go back to their initial
// values along with the held keys, and no up edges are recorded.
void InputState::Clear() {
    *this = InputState();
}

bool InputState::GetAction(Action action) const {
    const KeyCode key = InfoOf(action).defaultKey;
    if (key != KeyCode::None) {
        return GetKey(key);
    }
    // The look directions and the zoom have no default key and so no entry in held_; they are read
    // from the board and the pad directly, past the toggles.
    return PhysicalKeyHeld(bindings_.key(action)) || PadHoldsAction(action);
}

bool InputState::GetActionDown(Action action) const {
    const KeyCode key = InfoOf(action).defaultKey;
    // Edges are recorded per key entry, so an action without a default key gives false here even
    // while GetAction is true.
    return key != KeyCode::None && GetKeyDown(key);
}

float InputState::GetAxis(const std::string& name) const {
    float value = ValueOr0(axes_, name) + ValueOr0(kitAxes_, name) + ValueOr0(kitDeltas_, name);
    if (name == "Mouse X") {
        // Look is a movement for the frame and not a position, so it is not clamped: a fast sweep
        // may go well past 1.
        return value + look_.x + padLook_.x + keyLook_.x;
    }
    if (name == "Mouse Y") {
        return value + look_.y + padLook_.y + keyLook_.y;
    }
    if (name == "Zoom") {
        return std::clamp(value + ZoomHeld(), 0.0f, 1.0f);
    }
    for (const KeyAxis& keyAxis : kKeyAxes) {
        if (keyAxis.axis != name) {
            continue;
        }
        value += keyMove_[keyAxis.component] + padMove_[keyAxis.component];
        // Keys and stick add up but walk no faster than either alone: a key at 1 with the stick at
        // 0.5 still gives 1.
        return std::clamp(value, -1.0f, 1.0f);
    }
    return value;
}

float InputState::ZoomHeld() const {
    // A trigger bound to the zoom zooms as far as it is pulled, past its dead zone; a key or a
    // button all the way.
    const PadButton button = bindings_.pad(Action::Zoom);
    float pulled = 0.0f;
    // Triggers are read as axes here and not through PadHoldsAction, which would give nothing
    // below the press threshold and all or nothing above it.
    if (button == PadButton::LeftTrigger || button == PadButton::RightTrigger) {
        const PadAxis axis =
            button == PadButton::LeftTrigger ? PadAxis::LeftTrigger : PadAxis::RightTrigger;
        pulled = TriggerPastDeadZone(padAxes_[static_cast<std::size_t>(axis)], kPadTriggerDeadZone);
    } else if (PadHoldsAction(Action::Zoom)) {
        pulled = 1.0f;
    }
    // The larger of the two and not their sum, so a key gives the full zoom whatever the trigger
    // does.
    return std::max(pulled, Held(PhysicalKeyHeld(bindings_.key(Action::Zoom))));
}

void InputState::HoldKitAxis(const std::string& axis, float value) {
    // Takes back a release still waiting for BeginFrame; otherwise letting go and grabbing again
    // within a frame would have the new value zeroed.
    std::erase(kitReleases_, axis);
    kitAxes_[axis] = value;
}

// Only notes the release, and once per axis; the value stays readable until the next BeginFrame
// sets it to 0.
void InputState::ReleaseKitAxis(const std::string& axis) {
    if (std::find(kitReleases_.begin(), kitReleases_.end(), axis) == kitReleases_.end()) {
        kitReleases_.push_back(axis);
    }
}

// Several drags in one frame add up, and BeginFrame sets the sum back to 0.
void InputState::AddKitAxisDelta(const std::string& axis, float delta) {
    kitDeltas_[axis] += delta;
}

void InputState::PressKitButton(const std::string& button) {
    ++kitButtons_[button];
    RefreshButton(button);
}

void InputState::ReleaseKitButton(const std::string& button) {
    auto it = kitButtons_.find(button);
    // A release without a matching press is ignored, so the count cannot go below 0 and swallow a
    // later press.
    if (it != kitButtons_.end() && it->second > 0) {
        --it->second;
        RefreshButton(button);
    }
}

// Counts toward the action whose default key this is, wherever the player has bound it:
// KeyHeldBySources asks the on-screen controls before it looks at the bindings.
void InputState::PressKitKey(KeyCode key) {
    ++kitKeys_[key];
    RefreshKey(key);
}

void InputState::ReleaseKitKey(KeyCode key) {
    auto it = kitKeys_.find(key);
    if (it != kitKeys_.end() && it->second > 0) {
        --it->second;
        RefreshKey(key);
    }
}

std::string_view PadGlyph(PadButton button) {
    switch (button) {
    case PadButton::LeftShoulder:
        return "LB";
    case PadButton::RightShoulder:
        return "RB";
    case PadButton::LeftStick:
        return "LS";
    case PadButton::RightStick:
        return "RS";
    case PadButton::LeftTrigger:
        return "LT";
    case PadButton::RightTrigger:
        return "RT";
    // Has to be caught before the default case, which would read past the end of the name table.
    case PadButton::Count:
        return "";
    default:
        return kPadButtonNames[static_cast<std::size_t>(button)];
    }
}

// Turns a key named in scene data into the one the player now presses. Returns None when the
// action has been left without a key, and the same key when it belongs to no action or no runtime
// is there to ask.
KeyCode BoundKeyFor(KeyCode key) {
    const Action action = ActionWithDefaultKey(key);
    if (action == Action::Count || Runtime::TryCurrent() == nullptr) {
        return key;
    }
    return state().bindings().key(action);
}

PadButton PadButtonForKey(KeyCode key) {
    if (key == KeyCode::None) {
        return PadButton::Count;
    }
    const Action action = ActionWithDefaultKey(key);
    if (action != Action::Count) {
        // Outside a run (a tool, a test of the glyphs) the defaults are the bindings.
        const Runtime* runtime = Runtime::TryCurrent();
        return runtime != nullptr ? state().bindings().pad(action) : InfoOf(action).defaultPad;
    }
    // The menu's keys: the pad button that presses the same named button (Return and A both
    // "Submit").
    for (const ButtonBinding& keys : kButtonBindings) {
        // Escape, for one, leads to "Cancel" and so to B. Tab leads to "UiNext", which no pad
        // button presses, so it ends in PadButton::Count.
        if (std::find(keys.keys.begin(), keys.keys.end(), key) == keys.keys.end()) {
            continue;
        }
        for (const PadBinding& binding : kPadBindings) {
            if (binding.name == keys.button) {
                return binding.button;
            }
        }
    }
    return PadButton::Count;
}

std::string KeyLabel(KeyCode key) {
    switch (key) {
    case KeyCode::None:
        return "—";
    case KeyCode::Escape:
        return "Esc";
    case KeyCode::Return:
        return "Enter";
    case KeyCode::LeftShift:
        return "L Shift";
    case KeyCode::RightShift:
        return "R Shift";
    case KeyCode::LeftControl:
        return "L Ctrl";
    case KeyCode::RightControl:
        return "R Ctrl";
    case KeyCode::LeftAlt:
        return "L Alt";
    case KeyCode::RightAlt:
        return "R Alt";
    case KeyCode::UpArrow:
        return "Up";
    case KeyCode::DownArrow:
        return "Down";
    case KeyCode::LeftArrow:
        return "Left";
    case KeyCode::RightArrow:
        return "Right";
    default:
        break;
    }
    // Relies on the ten digits standing in order in the enum: Alpha3 is 3 past Alpha0, so its
    // label is "3".
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) {
        return std::to_string(static_cast<int>(key) - static_cast<int>(KeyCode::Alpha0));
    }
    return std::string(KeyCodeName(key));
}

// Climbs from the object through its parents, so a label or picture inside a touch control counts
// as part of it. A null object gives false.
bool IsTouchControl(const GameObject* object) {
    for (const GameObject* o = object; o != nullptr; o = o->parentObject()) {
        if (o->GetComponent<TouchPad>() != nullptr ||
            o->GetComponent<VirtualJoystick>() != nullptr ||
            o->GetComponent<TouchButton>() != nullptr) {
            return true;
        }
        // A part shown for touch alone makes everything beneath it a touch control, even without
        // one of the three components above.
        if (const DeviceVisibility* view = o->GetComponent<DeviceVisibility>();
            view != nullptr && view->ForTouchAlone()) {
            return true;
        }
    }
    return false;
}

// The wrappers from here on keep nothing themselves: each call looks up the current runtime's
// InputState again, so one must be current.
bool Input::GetKey(KeyCode key) {
    return state().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return state().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return state().GetKeyUp(key);
}
bool Input::GetButton(const std::string& name) {
    return state().GetButton(name);
}
bool Input::GetButtonDown(const std::string& name) {
    return state().GetButtonDown(name);
}
bool Input::GetButtonUp(const std::string& name) {
    return state().GetButtonUp(name);
}
bool Input::TakeButtonDown(const std::string& name) {
    return state().TakeButtonDown(name);
}
float Input::GetAxis(const std::string& name) {
    return state().GetAxis(name);
}
glm::vec2 Input::mouseScrollDelta() {
    return state().mouseScrollDelta();
}
void Input::RequestMouseCapture(bool wanted) {
    state().RequestMouseCapture(wanted);
}
bool Input::mouseHeld() {
    return state().mouseHeld();
}
InputDevice Input::device() {
    return state().device();
}
bool Input::GetAction(Action action) {
    return state().GetAction(action);
}
bool Input::GetActionDown(Action action) {
    return state().GetActionDown(action);
}
// Passes the three values on as a single request; BeginFrame empties rumbles_ at the start of each
// frame.
void Input::Rumble(float lowFrequency, float highFrequency, float seconds) {
    state().RequestRumble({lowFrequency, highFrequency, seconds});
}
