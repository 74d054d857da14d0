// The device the player last played with, and the UI that shows only for some devices: which
// events switch the device, a hidden touch control that is neither drawn nor pressed, and a
// finger that finds a hidden control for its own press.
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/DeviceVisibility.h"
#include "platform/input/Input.h"
#include "platform/input/TouchButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = InputEvent::Kind;
constexpr InputDevice kKeys = InputDevice::KeyboardMouse;
constexpr InputDevice kTouch = InputDevice::Touch;
constexpr InputDevice kPad = InputDevice::Pad;

InputEvent Key(KeyCode key, bool down = true) {
    InputEvent e{};
    e.kind = down ? Kind::KeyDown : Kind::KeyUp;
    e.key = key;
    return e;
}
// The vector is the distance moved, not a position, so {0, 0} is an event without any movement.
InputEvent MouseMove(glm::vec2 by) {
    InputEvent e{};
    e.kind = Kind::MouseMove;
    e.vector = by;
    return e;
}
// For kinds that need no key or pad data. The name is filled in whatever the kind, so the scripted
// button and axis events here both act on "Jump".
InputEvent Of(Kind kind, float value = 0.0f) {
    InputEvent e{};
    e.kind = kind;
    e.value = value;
    e.name = "Jump";
    return e;
}
InputEvent PadButtonEvent(bool down) {
    InputEvent e{};
    e.kind = down ? Kind::PadButtonDown : Kind::PadButtonUp;
    e.padButton = PadButton::A;
    return e;
}
InputEvent PadStick(float value) {
    InputEvent e{};
    e.kind = Kind::PadAxis;
    e.padAxis = PadAxis::LeftX;
    e.value = value;
    return e;
}

class InputDevices : public RuntimeFixture {
protected:
    InputState& input() { return runtime.Get<InputState>(); }
    // Each event, then the frames until a touch's made-up mouse events would be over (or
    // `frames`); the device after each.
    std::vector<InputDevice> Play(const std::vector<InputEvent>& events, int frames = 0) {
        // Events go in one at a time, with frames after each, so the result has exactly one device
        // per event. The default wait outlasts the time in which mouse events count as made up by
        // a touch; pass `frames` to stay inside it.
        std::vector<InputDevice> seen;
        for (const InputEvent& e : events) {
            input().QueueEvent(e);
            // The extra frame puts the next event past the end of that time. Without the wait, a
            // click after a touch would still read as touch, and the mouse row below would fail.
            StepFrames(frames > 0 ? frames : FramesIn(InputState::kMouseAfterTouch) + 1);
            seen.push_back(input().device());
        }
        return seen;
    }
};

TEST_F(InputDevices, TheLastEventThatIsPlayingDecides) {
    NewScene("Devices");
    // Each row needs as many devices as events, since the two lists are compared whole. In the pad
    // row, the button gives the pad, W gives the keys, the stick at 0.1 changes nothing, 0.8 gives
    // the pad back, and the button's release leaves it there.
    const struct {
        const char* what;
        bool touchOnly;
        std::vector<InputEvent> events;
        std::vector<InputDevice> devices;
    } cases[] = {
        {"a touch, then a key", false, {Of(Kind::Touch), Key(KeyCode::W)}, {kTouch, kKeys}},
        {"letting go of a key is not taking the keys up",
         false,
         {Key(KeyCode::W), Of(Kind::Touch), Key(KeyCode::W, false)},
         {kKeys, kTouch, kTouch}},
        {"the mouse: a click, a move, the wheel; a still move is nothing",
         false,
         {Of(Kind::Touch), Of(Kind::MouseButtonDown), Of(Kind::Touch), MouseMove({0, 0}),
          MouseMove({3, 0}), Of(Kind::Touch), Of(Kind::Scroll, 1.0f)},
         {kTouch, kKeys, kTouch, kTouch, kKeys, kTouch, kKeys}},
        {"a pad's button, and its stick past the dead zone but not a drifting one",
         false,
         {PadButtonEvent(true), Key(KeyCode::W), PadStick(0.1f), PadStick(0.8f),
          PadButtonEvent(false)},
         {kPad, kKeys, kKeys, kPad, kPad}},
        {"what a script holds belongs to no device",
         false,
         {Of(Kind::Touch), Of(Kind::ButtonDown), Of(Kind::Axis, 1.0f)},
         {kTouch, kTouch, kTouch}},
        {"a touch-only page: made-up mouse events stay touch, a key still counts",
         true,
         {Of(Kind::MouseButtonDown), MouseMove({5, 5}), Key(KeyCode::W), Of(Kind::Touch)},
         {kTouch, kTouch, kKeys, kTouch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one InputState, so each must first drop the device the row before ended
        // with.
        input().Clear();
        EXPECT_EQ(input().device(), kKeys) << "a run starts with keys and mouse";
        input().SetTouchOnly(c.touchOnly);
        // Switching to touch-only changes the device at once, with no event and no frame in
        // between.
        EXPECT_EQ(input().device(), c.touchOnly ? kTouch : kKeys);
        EXPECT_EQ(Play(c.events), c.devices);
    }
}

TEST_F(InputDevices, ABrowsersMadeUpMouseRightAfterATouchIsNoMouse) {
    NewScene("Devices");
    // One frame per event puts the click one frame and the move two frames after the touch, both
    // inside kMouseAfterTouch.
    EXPECT_EQ(Play({Of(Kind::Touch), Of(Kind::MouseButtonDown), MouseMove({2, 0})}, 1),
              (std::vector<InputDevice>{kTouch, kTouch, kTouch}));
    // Counted from after those frames, so more than the full time has passed since the touch, and
    // the same move now counts as a real mouse.
    StepSeconds(InputState::kMouseAfterTouch);
    EXPECT_EQ(Play({MouseMove({2, 0})}, 1), std::vector<InputDevice>{kKeys}) << "a real one later";
    // The key comes one frame after the touch and still switches the device: the waiting time
    // holds back mouse events alone.
    EXPECT_EQ(Play({Of(Kind::Touch), Key(KeyCode::W)}, 1),
              (std::vector<InputDevice>{kTouch, kKeys}))
        << "a key is never made up";
}

// A plain TEST without the fixture, as both lookups work without a running scene.
TEST(PadGlyphs, ThePadButtonThatDoesWhatAKeyDoes) {
    // Each row goes from key to pad button to glyph. Several keys may share a button, as Escape
    // and C do with B, so a glyph cannot be turned back into one key.
    const struct {
        KeyCode key;
        const char* glyph;
    } cases[] = {
        {KeyCode::Escape, "B"},     // "Cancel"
        {KeyCode::Return, "A"},     // "Submit"
        {KeyCode::E, "X"},          // "Interact"
        {KeyCode::C, "B"},          // the crouch key itself
        {KeyCode::R, "Y"},          // the reload key
        {KeyCode::LeftShift, "LS"}, // the run key
        {KeyCode::P, "Start"},      // the pause
        {KeyCode::N, ""},           // no pad button: the pad presses it through the focus
        {KeyCode::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KeyCodeName(c.key));
        const PadButton button = PadButtonForKey(c.key);
        EXPECT_EQ(PadGlyph(button), c.glyph);
    }
    // No key in the table leads to this button, so its glyph is checked directly.
    EXPECT_EQ(PadGlyph(PadButton::LeftShoulder), "LB");
}

// A touch button over the lower right of a 1280x720 screen, shown for touch alone.
class HiddenTouchControl : public InputDevices {
protected:
    void SetUp() override {
        // Same size as the canvas's reference resolution, so one canvas unit is one screen pixel
        // and the positions below can be given in pixels.
        Screen::SetSize(1280, 720);
        NewScene("Hud");
        GameObject* canvas = scene->CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>()->referenceResolution = {1280.0f, 720.0f};
        canvas->AddComponent<RectTransform>();
        controls = scene->CreateGameObject("TouchControls", canvas->transform());
        controls->AddComponent<RectTransform>();
        // Sits on the parent, not on the button, so the tests also show that hiding reaches down
        // to children. Its settings stay at their defaults, which show it for touch alone.
        view = controls->AddComponent<DeviceVisibility>();
        jump = scene->CreateGameObject("Jump", controls->transform());
        auto* rect = jump->AddComponent<RectTransform>();
        // The anchors span x from 640 to 1280 and y from 0 to 360, counted from the bottom of the
        // screen. The middle of that area is (960, 180), which is onJump; change one and the other
        // must follow.
        rect->setAnchorMin({0.5f, 0.0f});
        rect->setAnchorMax({1.0f, 0.5f});
        jump->AddComponent<Image>();
        jump->AddComponent<TouchButton>()->buttonName = "Jump";
        StepFrames(1);
    }

    const glm::vec2 onJump{960.0f, 180.0f};
    GameObject* controls = nullptr;
    GameObject* jump = nullptr;
    DeviceVisibility* view = nullptr;
};

TEST_F(HiddenTouchControl, IsNeitherDrawnNorPressedAndComesBackWithATouch) {
    ASSERT_EQ(input().device(), kKeys);
    EXPECT_EQ(UiEventSystem::Raycast(onJump), nullptr) << "nothing there for the mouse";
    EXPECT_EQ(UiEventSystem::Reach(*jump).verdict, PointerReach::Verdict::NotOnCanvas);
    // Hiding does not go through SetActive(), so code that reads activeSelf() cannot tell whether
    // the control is on screen.
    EXPECT_TRUE(controls->activeSelf()) << "its own flag stays what the scene says";
    // The control is recognised as a touch control even while it is hidden.
    EXPECT_TRUE(IsTouchControl(jump));

    Play({Of(Kind::Touch)});
    EXPECT_EQ(UiEventSystem::Raycast(onJump), jump);
    EXPECT_TRUE(UiEventSystem::Reach(*jump).reached());

    // A disabled component hides nothing.
    Play({Key(KeyCode::W)});
    EXPECT_EQ(UiEventSystem::Raycast(onJump), nullptr);
    // The device is still the keyboard here, and no frame runs before the check: turning the
    // component off brings the control back at once.
    view->setEnabled(false);
    EXPECT_EQ(UiEventSystem::Raycast(onJump), jump);
}

TEST_F(HiddenTouchControl, RecordsWhetherItIsShownForScripts) {
    // Reads the field by name through reflection, as a script would, so renaming it breaks this
    // lookup. std::get also requires the value to be held as a bool.
    const auto shown = [this] {
        return std::get<bool>(view->GetType().FindField("shown")->Get(view));
    };
    EXPECT_FALSE(shown());
    Play({Of(Kind::Touch)});
    EXPECT_TRUE(shown());
    // A pad hides the control just as keys and mouse do.
    Play({PadButtonEvent(true)});
    EXPECT_FALSE(shown());
}

TEST_F(HiddenTouchControl, TheFirstFingerPressesTheControlItLandsOn) {
    // As the window does with a finger: the device first, then the press looks under it.
    input().NoteDevice(kTouch);
    UiEventSystem::PointerDown(0, onJump);
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    UiEventSystem::PointerUp(0, onJump);
    StepFrames(1);
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(HiddenTouchControl, AMouseClickWhereItHidesPressesNothing) {
    // Pointer -1 stands for the mouse, while fingers count from 0. No device is noted first, so
    // the control stays hidden and the click passes it by.
    UiEventSystem::PointerDown(-1, onJump);
    StepFrames(1);
    EXPECT_FALSE(Input::GetButton("Jump"));
    // Ends the press, so the pointer is not left down when the test is over.
    UiEventSystem::PointerUp(-1, onJump);
}

} // namespace
