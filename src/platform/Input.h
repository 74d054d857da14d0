// What the player pressed this frame: keys, named buttons, named axes and the scroll wheel.
// Window events, the touch-controls kit and scenario scripts all feed it through QueueEvent.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// "P", "LeftShift", "Space", "Alpha1", "F1", ...; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        ButtonDown, // a named button ("Jump", "Fire1")
        ButtonUp,
        Axis, // holds a named axis at `value` until changed
        Scroll,
        MouseButtonDown, // `value` is the button: 0 left, 1 right, 2 middle
        MouseButtonUp,
        MouseMove, // `vector` is the movement in pixels, `position` where the pointer is now
    } kind;
    KeyCode key = KeyCode::None;
    std::string name; // button or axis
    float value = 0.0f;
    glm::vec2 vector{0.0f};
    glm::vec2 position{0.0f}; // screen pixels, origin bottom left
    bool overUi = false;      // the pointer was over an on-screen control
};

class InputState {
public:
    void QueueEvent(InputEvent event);
    // Step 1 of a frame: this frame's downs and ups, held keys, axis values, scroll delta.
    void BeginFrame();
    void Clear();

    bool GetKey(KeyCode key) const { return held_.count(key) != 0; }
    bool GetKeyDown(KeyCode key) const { return down_.count(key) != 0; }
    bool GetKeyUp(KeyCode key) const { return up_.count(key) != 0; }
    bool GetButton(const std::string& name) const { return heldButtons_.count(name) != 0; }
    bool GetButtonDown(const std::string& name) const { return downButtons_.count(name) != 0; }
    bool GetButtonUp(const std::string& name) const { return upButtons_.count(name) != 0; }
    float GetAxis(const std::string& name) const;
    glm::vec2 mouseScrollDelta() const { return scroll_; }

private:
    std::vector<InputEvent> queued_;
    std::unordered_set<KeyCode> held_, down_, up_;
    std::unordered_set<std::string> heldButtons_, downButtons_, upButtons_;
    std::unordered_map<std::string, float> axes_;
    glm::vec2 scroll_{0.0f};
};

// Game code's view of the input of the running frame.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    static float GetAxis(const std::string& name);
    static glm::vec2 mouseScrollDelta();
};
