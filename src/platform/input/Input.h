// What the player pressed this frame: keys, named buttons, named axes and the scroll wheel.
// Window events and scenario scripts feed it through QueueEvent; the touch-controls kit
// (VirtualJoystick, TouchPad, TouchButton) through the kit calls, as its pointer events arrive.
#pragma once

#include "platform/core/RuntimeService.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// Key names for reflected KeyCode fields (an on-screen button's key in scene data).
template <class T> struct EnumNames;
template <> struct EnumNames<KeyCode> { static std::vector<std::pair<std::string, int>> Get(); };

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
    // MouseMove while the window holds the mouse (relative mode, no cursor): every movement
    // is look, with or without the right button.
    bool captured = false;
};

// The game's input map:
//   "Horizontal"  D / Right arrow minus A / Left arrow, plus the on-screen joystick
//   "Vertical"    W / Up arrow minus S / Down arrow, plus the joystick
//   "Mouse X/Y"   mouse movement while the window holds the mouse or the right button is
//                 held, plus track-pad drags, all at kLookPerPixel axis units a pixel (a
//                 per-frame delta, not a position)
//   "Jump"        Space, or an on-screen button named "Jump"
//   "Fire1"       the left mouse button pressed away from on-screen controls, Right Ctrl, or
//                 an on-screen button named "Fire1" (Left Ctrl is the crouch's)
//   "Interact"    E, or an on-screen button named "Interact": uses what the guard looks at
// Every source adds up: keys, on-screen controls and a value a script holds (Axis events).
// "Horizontal" and "Vertical" are then clamped to [-1, 1], so full deflection is 1 whichever
// way it comes. There is no smoothing: keys give -1, 0 or 1 at once.
class InputState : public RuntimeService {
public:
    static constexpr float kLookPerPixel = 0.1f;

    void QueueEvent(InputEvent event);
    // Step 1 of a frame: this frame's downs and ups, held keys, axis values, scroll delta.
    void BeginFrame() override;
    void Clear();

    bool GetKey(KeyCode key) const { return held_.count(key) != 0; }
    bool GetKeyDown(KeyCode key) const { return down_.count(key) != 0; }
    bool GetKeyUp(KeyCode key) const { return up_.count(key) != 0; }
    bool GetButton(const std::string& name) const { return heldButtons_.count(name) != 0; }
    bool GetButtonDown(const std::string& name) const { return downButtons_.count(name) != 0; }
    bool GetButtonUp(const std::string& name) const { return upButtons_.count(name) != 0; }
    float GetAxis(const std::string& name) const;
    glm::vec2 mouseScrollDelta() const { return scroll_; }

    // Whether the game wants the window to hold the mouse for looking (relative mode). Only a
    // wish: the window also lets go while it has no focus or the player pressed Escape.
    void RequestMouseCapture(bool wanted) { captureRequested_ = wanted; }
    bool mouseCaptureRequested() const { return captureRequested_; }

    // ---- the on-screen touch controls ----
    // They act while the frame's pointer events are dispatched, so that frame's Update already
    // sees them; downs and ups count for the frame they happen in.

    // Holds an axis (a joystick's deflection) until changed.
    void HoldKitAxis(const std::string& axis, float value);
    // Lets go at the start of the next frame, so even the shortest touch is seen once.
    void ReleaseKitAxis(const std::string& axis);
    // Movement for this frame only (a track pad's drag).
    void AddKitAxisDelta(const std::string& axis, float delta);
    // A button or key held by on-screen controls; it is up once every control let go.
    void PressKitButton(const std::string& button);
    void ReleaseKitButton(const std::string& button);
    void PressKitKey(KeyCode key);
    void ReleaseKitKey(KeyCode key);

private:
    void Apply(const InputEvent& event);
    // Held from any source now? Records the frame's down or up when that changed.
    void RefreshKey(KeyCode key);
    void RefreshButton(const std::string& button);
    bool ButtonHeldBySources(const std::string& button) const;

    std::vector<InputEvent> queued_;
    // Held keys and buttons by source: device and script events, and on-screen controls.
    std::unordered_set<KeyCode> eventKeys_;
    std::unordered_map<KeyCode, int> kitKeys_;
    std::unordered_set<std::string> eventButtons_;
    std::unordered_map<std::string, int> kitButtons_;
    bool leftMouseFire_ = false;
    bool rightMouseLook_ = false;
    // What the game sees.
    std::unordered_set<KeyCode> held_, down_, up_;
    std::unordered_set<std::string> heldButtons_, downButtons_, upButtons_;
    std::unordered_map<std::string, float> axes_;      // held by scripts
    std::unordered_map<std::string, float> kitAxes_;   // held by joysticks
    std::unordered_map<std::string, float> kitDeltas_; // this frame's track-pad movement
    std::vector<std::string> kitReleases_;             // joystick axes to let go next frame
    glm::vec2 look_{0.0f};
    glm::vec2 scroll_{0.0f};
    bool captureRequested_ = false;
};

class GameObject;
// Whether `object` or one of its parents is an on-screen touch control (joystick, track pad or
// touch button): UI that is there for fingers, not a panel that asks for a cursor.
bool IsTouchControl(const GameObject* object);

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
    static void RequestMouseCapture(bool wanted);
};
