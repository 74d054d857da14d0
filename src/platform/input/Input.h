// What the player pressed this frame: keys, named buttons, named axes and the scroll wheel.
// Window events (keyboard, mouse, game controllers) and scenario scripts feed it through
// QueueEvent; the touch-controls kit
// (VirtualJoystick, TouchPad, TouchButton) through the kit calls, as its pointer events arrive.
#pragma once

#include "platform/core/RuntimeService.h"
#include "platform/input/ControlBindings.h"

#include <glm/glm.hpp>

#include <array>
#include <span>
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

// A game controller's buttons and axes, laid out as SDL's game-controller API names them (A is
// the bottom face button, Y the top one), whatever the pad's own labels say.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    // The triggers as buttons: pressed past kPadTriggerPress, let go under kPadTriggerRelease.
    LeftTrigger,
    RightTrigger,
    Count,
};
enum class PadAxis {
    LeftX,
    LeftY, // up is positive
    RightX,
    RightY, // up is positive
    LeftTrigger,
    RightTrigger,
    Count,
};
// "A", "Start", "DPadUp", ... / "LeftX", "RightTrigger", ...; Count for an unknown name.
PadButton PadButtonFromName(std::string_view name);
PadAxis PadAxisFromName(std::string_view name);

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
        MouseMove,     // `vector` is the movement in pixels, `position` where the pointer is now
        PadButtonDown, // `padButton` of a game controller
        PadButtonUp,
        PadAxis, // holds `padAxis` at `value` (sticks -1..1, triggers 0..1) until changed
        Touch,   // a finger touched the screen (its pointer events go to the UI directly)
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
    PadButton padButton = PadButton::Count;
    PadAxis padAxis = PadAxis::Count;
};

// What the player last played with: it decides which controls and hints the screen shows (the
// touch controls for fingers, key letters for the keyboard, button glyphs for a pad).
enum class InputDevice {
    KeyboardMouse,
    Touch,
    Pad,
};

// How the player likes to look: a sensitivity factor per device (on top of the look's own
// sensitivity, which all devices share), the vertical look turned over, and the pad's rumble.
struct LookComfort {
    float mouse = 1.0f;
    float touch = 1.0f;
    float pad = 1.0f;
    bool invertY = false;
    bool vibration = true;
};

// A rumble the game asks of the game controllers: both motors' strength 0..1 for `seconds`.
struct RumbleRequest {
    float lowFrequency = 0.0f;
    float highFrequency = 0.0f;
    float seconds = 0.0f;
};

// The game's input map. Keys go through the player's bindings (ControlBindings): game code and
// scene data name an action by its default key (C is the crouch, wherever the player put it), a
// key that is no action's default is itself, and a key bound to an action does only that action.
//   "Horizontal"  the walk-right key / Right arrow minus the walk-left key / Left arrow, plus
//                 the on-screen joystick
//   "Vertical"    the walk-forward key / Up arrow minus the walk-back key / Down arrow, plus
//                 the joystick
//                 The keys' share ramps: it moves toward -1, 0 or 1 by 1 / kKeyAxisRampSeconds
//                 a second (real time), on the press and on the release alike, and goes
//                 straight to 0 when the other direction is pressed, so a tap is a step and a
//                 hold walks at full speed after kKeyAxisRampSeconds. The joystick, a pad's
//                 stick and a value a script holds count as they are.
//   "Mouse X/Y"   mouse movement while the window holds the mouse or the right button is
//                 held, at kMouseLookPerPixel axis units a pixel, plus track-pad drags at the
//                 pad's own sensitivity (kLookPerPixel unless the scene sets one), plus the
//                 look keys at kKeyLookPerSecond; a per-frame delta, not a position. Each
//                 device's share is scaled by the player's factor for it (LookComfort), and
//                 turned over in Y when the player inverts the look; a value a script holds is
//                 neither.
//   "Jump"        the jump action, or an on-screen button named "Jump"
//   "Fire1"       the fire action, the left mouse button pressed away from on-screen
//                 controls, or an on-screen button named "Fire1"
//   "Interact"    the use action, or an on-screen button named "Interact"
//   "Pause"       the pause action's pad button: does what the on-screen pause button does
//                 (the pause key is read as the key, P by default)
//   "Submit", "Cancel", "UiUp", "UiDown", "UiLeft", "UiRight", "UiNext"
//                 menu navigation without a pointer: Return / Escape / the arrows / Tab
//                 (Shift+Tab), a pad's A / B / d-pad or left stick; these are not rebound
//   "Zoom"        the zoom action, 0..1: a trigger bound to it zooms as far as it is pulled,
//                 a key or button all the way
// A game controller adds:
//   left stick    "Horizontal" and "Vertical", past a radial dead zone, rescaled to reach 1
//   right stick   "Mouse X" and "Mouse Y": past a dead zone, along a square response curve,
//                 a full deflection turns as a track-pad drag of kPadLookPixelsPerSecond
//                 does, so the saved camera sensitivity means the same on both
//   buttons       each action's pad button holds the action as its key would
// Every source adds up: keys, on-screen controls and a value a script holds (Axis events).
// "Horizontal" and "Vertical" are then clamped to [-1, 1], so full deflection is 1 whichever
// way it comes.
class InputState : public RuntimeService {
public:
    InputState() {
        // A frame's blows and shots fit without growing the lists in play.
        rumbles_.reserve(kReservedRumbles);
        taken_.reserve(kReservedRumbles);
    }

    // The touch track pad's and the pad stick's look scale: axis units a pixel of drag.
    static constexpr float kLookPerPixel = 0.1f;
    // The mouse's look scale. The look turns raw "Mouse X" x sensitivity degrees a frame, so
    // a half-turn takes 180 / (kMouseLookPerPixel x sensitivity) pixels of mouse: 800 at the
    // menu's default sensitivity 0.3, 1200 at the 0.2 the look uses before any is saved, 600
    // at 4 of 5 (0.4). Touch and the pad stick keep kLookPerPixel, which suits them as it is.
    static constexpr float kMouseLookPerPixel = 0.75f;
    // How long the keys take to bring "Horizontal" / "Vertical" from rest to full, and back.
    static constexpr float kKeyAxisRampSeconds = 0.15f;
    // The look keys turn as a pad's stick held all the way does.
    static constexpr float kKeyLookPerSecond = 90.0f;
    static constexpr float kPadMoveDeadZone = 0.2f;
    static constexpr float kPadLookDeadZone = 0.15f;
    static constexpr float kPadLookPixelsPerSecond = 900.0f;
    static constexpr float kPadTriggerDeadZone = 0.1f;
    // A trigger presses its button past kPadTriggerPress and lets go under kPadTriggerRelease,
    // so a finger resting at the threshold does not fire in bursts.
    static constexpr float kPadTriggerPress = 0.5f;
    static constexpr float kPadTriggerRelease = 0.35f;
    // A stick turned this far counts as a menu direction.
    static constexpr float kPadNavigateThreshold = 0.5f;
    // Browsers follow a tap with made-up mouse events; for this long after a touch the mouse does
    // not switch the run back to keys and mouse.
    static constexpr float kMouseAfterTouch = 0.5f; // seconds of real time

    void QueueEvent(InputEvent event);
    // Step 1 of a frame: this frame's downs and ups, held keys, axis values, scroll delta.
    void BeginFrame() override;
    // A toggled crouch or run ends with its scene: the next level starts standing and walking.
    void SceneTeardown() override;
    void Clear();

    bool GetKey(KeyCode key) const { return held_.count(key) != 0; }
    bool GetKeyDown(KeyCode key) const { return down_.count(key) != 0; }
    bool GetKeyUp(KeyCode key) const { return up_.count(key) != 0; }
    bool GetButton(const std::string& name) const { return heldButtons_.count(name) != 0; }
    bool GetButtonDown(const std::string& name) const { return downButtons_.count(name) != 0; }
    bool GetButtonUp(const std::string& name) const { return upButtons_.count(name) != 0; }
    float GetAxis(const std::string& name) const;
    glm::vec2 mouseScrollDelta() const { return scroll_; }
    // An action held now / pressed this frame, through its key, its pad button or the on-screen
    // control that stands for its default key. Toggled actions read as held from one press to
    // the next. Actions without a default key (the look keys, the zoom) are only held.
    bool GetAction(Action action) const;
    bool GetActionDown(Action action) const;
    // The first key / pad button that went down this frame as the player pressed it, before the
    // bindings (KeyCode::None / PadButton::Count when none did): what a binding is set to.
    KeyCode PhysicalKeyPressed() const { return physicalDown_; }
    PadButton PadButtonPressed() const { return padDown_; }

    const ControlBindings& bindings() const { return bindings_; }
    // Changes the bindings; what is held follows them from now on.
    void SetBindings(const ControlBindings& bindings);
    const LookComfort& comfort() const { return comfort_; }
    void SetComfort(const LookComfort& comfort) { comfort_ = comfort; }

    // The button went down this frame and nothing took its press yet; takes it. For presses
    // two listeners may both answer (Escape closes a panel or pauses, not both).
    bool TakeButtonDown(const std::string& name);

    // Whether the game wants the window to hold the mouse for looking (relative mode). A wish
    // that stops (a panel opens) also forgets that the player freed the mouse: the next stretch
    // of looking takes it again.
    void RequestMouseCapture(bool wanted);
    bool mouseCaptureRequested() const { return captureRequested_; }
    // The window holds the mouse now: the game asks for the hold and the player has not freed
    // it. Escape frees it, and that press of Escape does nothing else (no pause, no panel's back
    // button); a click in the view takes it back. The window also lets go while it has no focus
    // or the developer overlay is open, which a run without a window never has.
    bool mouseHeld() const { return captureRequested_ && !freedByPlayer_; }
    bool mouseFreedByPlayer() const { return captureRequested_ && freedByPlayer_; }
    // A click in the view while the player had freed the mouse: the hold starts again.
    void TakeMouseBack() { freedByPlayer_ = false; }
    // The device of the last input that counts as playing: a touch, a key or mouse press, real
    // mouse movement or the scroll wheel, a pad button or a stick or trigger moved past its
    // dead zone. Named buttons and axes that scripts hold belong to no device. A run starts
    // with keys and mouse, or with touch on a device that has nothing else.
    InputDevice device() const { return device_; }
    // The device switches at once, not with the next frame: a finger that lands where a hidden
    // touch control sits must find it there for its own press.
    void NoteDevice(InputDevice device) { device_ = device; }
    // The screen is all there is (a phone's browser): the run starts as a touch run, and a
    // mouse, which such a device only makes up from touches, never switches it away (elsewhere
    // only kMouseAfterTouch after a touch).
    void SetTouchOnly(bool touchOnly);
    bool touchOnly() const { return touchOnly_; }

    // Rumbles asked for during the last frame, for the window to pass on to the pads before the
    // next frame begins (which forgets any not taken: a run without a window has no pads).
    // A player who turned vibration off gets none. The list taken lasts until the next take;
    // both lists keep their room.
    void RequestRumble(RumbleRequest rumble) {
        if (comfort_.vibration) {
            rumbles_.push_back(rumble);
        }
    }
    std::span<const RumbleRequest> TakeRumbles() {
        taken_.swap(rumbles_);
        rumbles_.clear();
        return taken_;
    }
    // A pad button as such, for the UI, which treats the d-pad apart from the stick and arrows.
    bool GetPadButton(PadButton button) const {
        return button < PadButton::Count && padButtons_[static_cast<std::size_t>(button)];
    }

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
    // What `key` reads as, from every source, before a toggle.
    bool KeyHeldBySources(KeyCode key) const;
    bool PhysicalKeyHeld(KeyCode key) const;
    bool KitHoldsKey(KeyCode key) const;
    bool PadHoldsAction(Action action) const;
    // Refreshes what a physical key or pad button stands for after it changed.
    void RefreshPhysicalKey(KeyCode key);
    void RefreshPadAction(PadButton button);
    void RefreshAllKeys();
    void RefreshTrigger(PadButton trigger, float value);
    float ZoomHeld() const;
    void RefreshButton(const std::string& button);
    bool ButtonHeldBySources(const std::string& button) const;
    void ApplyPadButton(PadButton button, bool down);
    void ApplyPadAxis(PadAxis axis, float value);
    bool PadHoldsButton(std::string_view button) const;
    // Whether the left stick, held past the navigation threshold, points toward `button`.
    bool StickNavigates(std::string_view button) const;
    void RefreshPadDerived();
    // Moves the keys' share of "Horizontal" and "Vertical" toward what the keys hold now.
    void RampKeyAxes(float seconds);
    void NoteMouse();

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
    std::vector<std::string> takenDowns_;
    std::unordered_map<std::string, float> axes_;      // held by scripts
    std::unordered_map<std::string, float> kitAxes_;   // held by joysticks
    std::unordered_map<std::string, float> kitDeltas_; // this frame's track-pad movement
    std::vector<std::string> kitReleases_;             // joystick axes to let go next frame
    glm::vec2 look_{0.0f};
    glm::vec2 keyMove_{0.0f}; // the keys' ramped share of "Horizontal" (x) and "Vertical" (y)
    glm::vec2 scroll_{0.0f};
    bool captureRequested_ = false;
    bool freedByPlayer_ = false;
    InputDevice device_ = InputDevice::KeyboardMouse;
    bool touchOnly_ = false;
    float lastTouch_ = -1000.0f; // real time
    static constexpr std::size_t kReservedRumbles = 16;
    std::vector<RumbleRequest> rumbles_;
    std::vector<RumbleRequest> taken_;
    ControlBindings bindings_;
    LookComfort comfort_;
    // Toggled actions: what their sources held last, and whether the action is on.
    std::array<bool, kActionCount> toggleSource_{};
    std::array<bool, kActionCount> toggledOn_{};
    KeyCode physicalDown_ = KeyCode::None;
    PadButton padDown_ = PadButton::Count;
    glm::vec2 keyLook_{0.0f}; // this frame's look from the look keys
    // Game controllers: what they hold now.
    std::array<bool, static_cast<std::size_t>(PadButton::Count)> padButtons_{};
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> padAxes_{};
    bool padAxesMoved_ = false;
    glm::vec2 padMove_{0.0f};
    glm::vec2 padLookRate_{0.0f}; // axis units a second
    glm::vec2 padLook_{0.0f};     // this frame's share of it
};

// What a pad's button is called on the screen: "A", "B", "LB", "Start", ...
std::string_view PadGlyph(PadButton button);
// What the player presses for what `key` stands for (the action whose default key it is), as
// bound now: the key, and the pad button (PadButton::Count when the pad has none). A key that is
// no action's stands for itself and has no pad button.
KeyCode BoundKeyFor(KeyCode key);
PadButton PadButtonForKey(KeyCode key);
// What a key is called on the screen: "Esc", "Enter", "Shift", "1", ...
std::string KeyLabel(KeyCode key);

class GameObject;
// Whether `object` or one of its parents is an on-screen touch control (joystick, track pad or
// touch button) or shown for touch alone (DeviceVisibility): UI that is there for fingers, not
// a panel that asks for a cursor.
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
    static bool TakeButtonDown(const std::string& name);
    static float GetAxis(const std::string& name);
    static glm::vec2 mouseScrollDelta();
    static void RequestMouseCapture(bool wanted);
    // Whether the window holds the mouse now (see InputState::mouseHeld).
    static bool mouseHeld();
    static InputDevice device();
    static bool GetAction(Action action);
    static bool GetActionDown(Action action);
    // Asks the pads that can rumble to do so; nothing happens without one.
    static void Rumble(float lowFrequency, float highFrequency, float seconds);
};
