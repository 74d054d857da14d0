/*
 * Collects input events as they arrive and turns them into one frame's worth of state. QueueEvent
 * only stores an event; BeginFrame replays the queue in order and rebuilds the downs, ups and
 * scroll, while held keys, held buttons and axis values carry over. The static Input functions
 * read that state from the current Runtime, so answers stay the same between two calls of
 * BeginFrame, unless Clear resets them.
 */
#include "platform/Input.h"

#include "platform/Runtime.h"

#include <array>
#include <utility>

namespace {
struct KeyName {
    KeyCode key;
    std::string_view name;
};

// Both lookups below search this table, so a key added to KeyCode needs a row here to be found by
// name or to give its name. KeyCode::None has no row: each lookup returns it, or "None", when
// nothing matches.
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

// Looked up on every call rather than kept, so Input follows whichever Runtime is current.
InputState& state() {
    return Runtime::Current().input();
}
} // namespace

// The match is exact and case-sensitive: "space" gives KeyCode::None, "Space" gives
// KeyCode::Space.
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

// Nothing changes for readers yet; the event shows after the next BeginFrame.
void InputState::QueueEvent(InputEvent event) {
    queued_.push_back(std::move(event));
}

void InputState::BeginFrame() {
    // Downs, ups and scroll last a single frame, so they are emptied before the replay. held_,
    // heldButtons_ and axes_ are left alone because they last until an event changes them.
    down_.clear();
    up_.clear();
    downButtons_.clear();
    upButtons_.clear();
    scroll_ = glm::vec2(0.0f);
    for (InputEvent& e : queued_) {
        switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            // insert reports whether the key was new, so a repeated KeyDown for a held key causes
            // no second down. If a key is pressed and released within one queue, it ends up in
            // both down_ and up_ but not in held_: GetKeyDown and GetKeyUp are true while GetKey
            // is false.
            if (held_.insert(e.key).second) {
                down_.insert(e.key);
            }
            break;
        case InputEvent::Kind::KeyUp:
            // A release counts only if the key was held, so a stray KeyUp reports nothing.
            if (held_.erase(e.key) != 0) {
                up_.insert(e.key);
            }
            break;
        case InputEvent::Kind::ButtonDown:
            if (heldButtons_.insert(e.name).second) {
                downButtons_.insert(e.name);
            }
            break;
        case InputEvent::Kind::ButtonUp:
            if (heldButtons_.erase(e.name) != 0) {
                upButtons_.insert(e.name);
            }
            break;
        case InputEvent::Kind::Axis:
            // The last value queued for an axis wins, and it stays in later frames until another
            // Axis event replaces it.
            axes_[e.name] = e.value;
            break;
        case InputEvent::Kind::Scroll:
            // Scroll events add up within a frame: 1 followed by 2 gives 3. Only y is fed.
            scroll_.y += e.value;
            break;
        // Mouse buttons and movement leave no mark on this state.
        case InputEvent::Kind::MouseButtonDown:
        case InputEvent::Kind::MouseButtonUp:
        case InputEvent::Kind::MouseMove:
            break;
        }
    }
    // Emptied so that no event is replayed in the next frame.
    queued_.clear();
}

// Also drops events still queued, and lets go of held keys and buttons without reporting them as
// ups.
void InputState::Clear() {
    *this = InputState();
}

// Uses find rather than operator[], so asking for an axis that was never set gives 0 and adds no
// entry.
float InputState::GetAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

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
float Input::GetAxis(const std::string& name) {
    return state().GetAxis(name);
}
glm::vec2 Input::mouseScrollDelta() {
    return state().mouseScrollDelta();
}
