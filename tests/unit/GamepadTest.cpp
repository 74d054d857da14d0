// Game controllers: the input map from pad events to the axes and buttons the game reads, and
// SDL's virtual joystick standing in for a real pad plugged in, used, rumbled and pulled out.
#include "RuntimeFixture.h"
#include "app/GamepadInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/TouchPad.h"
#include "platform/ui/PointerEventQueue.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = InputEvent::Kind;
// The braces value-initialise the event, so whatever this helper leaves alone holds its default
// and cannot carry leftovers from an earlier event.
InputEvent PadAxisEvent(PadAxis axis, float value) {
    InputEvent e{};
    e.kind = Kind::PadAxis;
    e.padAxis = axis;
    e.value = value;
    return e;
}
// `down` picks between the press and the release kind, so one helper covers both halves of a
// button's hold.
InputEvent PadButtonEvent(PadButton button, bool down = true) {
    InputEvent e{};
    e.kind = down ? Kind::PadButtonDown : Kind::PadButtonUp;
    e.padButton = button;
    return e;
}
InputEvent KeyEvent(KeyCode key) {
    InputEvent e{};
    e.kind = Kind::KeyDown;
    e.key = key;
    return e;
}

// Feeds made-up events straight into the runtime's InputState and reads them back through Input,
// so no SDL device takes part in these tests.
class PadInputMap : public RuntimeFixture {
protected:
    // The scene is built before it is handed over. `trackPad_` stays valid after the move, because
    // moving the unique_ptr changes the scene's owner and not its address.
    void SetUp() override {
        auto scene = std::make_unique<Scene>("Controls");
        trackPad_ = scene->CreateGameObject("Pad")->AddComponent<TouchPad>();
        runtime.StartScene(std::move(scene));
        StepFrames(1);
    }
    InputState& input() { return runtime.Get<InputState>(); }

    TouchPad* trackPad_ = nullptr;
};

// Full right-stick deflection for a frame turns the view by what a track-pad drag at
// kPadLookPixelsPerSecond turns it in that frame.
constexpr float kFullLookPerFrame = InputState::kPadLookPixelsPerSecond *
                                    InputState::kLookPerPixel * static_cast<float>(kFrameSeconds);

// Each case queues its events, steps one frame and then checks the whole lists of axes, buttons
// and keys. An event that also moved something the case does not name therefore fails too.
TEST_F(PadInputMap, EventsReachTheAxesButtonsAndKeysTheGameReads) {
    struct Read {
        std::string axis;
        float value;
    };
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        std::vector<Read> axes;           // every other axis reads 0
        std::vector<std::string> buttons; // held; every other named button is not
        std::vector<KeyCode> keys;        // held
    };
    // Two full axes make a vector of length √2. Scaled back to length 1, each axis reads 1/√2,
    // about 0.707.
    const float diagonal = 1.0f / std::sqrt(2.0f);
    // The expected values follow from rescaling what lies past a dead zone. Left stick at 0.6 with
    // a zone of 0.2: (0.6 - 0.2) / 0.8 = 0.5. Left trigger at 0.55 with a zone of 0.1: (0.55 -
    // 0.1) / 0.9 = 0.5. The right stick's rescaled value is also squared with its sign kept, so
    // halfway gives 0.5 × 0.5 = 0.25 of the full turn.
    const std::vector<Case> cases = {
        {"left stick inside the dead zone", {PadAxisEvent(PadAxis::LeftX, 0.19f)}, {}, {}, {}},
        {"left stick rescaled past the dead zone",
         {PadAxisEvent(PadAxis::LeftX, 0.6f)},
         {{"Horizontal", 0.5f}},
         {"UiRight"},
         {}},
        {"left stick down",
         {PadAxisEvent(PadAxis::LeftY, -1.0f)},
         {{"Vertical", -1.0f}},
         {"UiDown"},
         {}},
        {"a stick's corner reads no more than full deflection",
         {PadAxisEvent(PadAxis::LeftX, 1.0f), PadAxisEvent(PadAxis::LeftY, 1.0f)},
         {{"Horizontal", diagonal}, {"Vertical", diagonal}},
         {}, // a diagonal is no menu direction
         {}},
        {"pad and keys add up, then clamp",
         {PadAxisEvent(PadAxis::LeftX, 1.0f), KeyEvent(KeyCode::D)},
         {{"Horizontal", 1.0f}},
         {"UiRight"},
         {KeyCode::D}},
        {"pad against a key in the key's first frame, its share still ramping",
         {PadAxisEvent(PadAxis::LeftX, 0.6f), KeyEvent(KeyCode::A)},
         {{"Horizontal",
           0.5f - static_cast<float>(kFrameSeconds) / InputState::kKeyAxisRampSeconds}},
         {"UiRight"},
         {KeyCode::A}},
        {"right stick inside its dead zone", {PadAxisEvent(PadAxis::RightX, 0.14f)}, {}, {}, {}},
        {"right stick full",
         {PadAxisEvent(PadAxis::RightX, 1.0f)},
         {{"Mouse X", kFullLookPerFrame}},
         {},
         {}},
        {"right stick halfway past the dead zone turns a quarter as fast",
         {PadAxisEvent(PadAxis::RightY, -(0.15f + 0.85f * 0.5f))},
         {{"Mouse Y", -0.25f * kFullLookPerFrame}},
         {},
         {}},
        {"right trigger short of the press",
         {PadAxisEvent(PadAxis::RightTrigger, 0.45f)},
         {},
         {},
         {}},
        {"right trigger fires", {PadAxisEvent(PadAxis::RightTrigger, 0.6f)}, {}, {"Fire1"}, {}},
        {"left trigger zooms past its dead zone",
         {PadAxisEvent(PadAxis::LeftTrigger, 0.55f)},
         {{"Zoom", 0.5f}},
         {},
         {}},
        {"A jumps and confirms", {PadButtonEvent(PadButton::A)}, {}, {"Jump", "Submit"}, {}},
        {"B crouches and goes back", {PadButtonEvent(PadButton::B)}, {}, {"Cancel"}, {KeyCode::C}},
        {"X uses", {PadButtonEvent(PadButton::X)}, {}, {"Interact"}, {}},
        {"Y reloads", {PadButtonEvent(PadButton::Y)}, {}, {}, {KeyCode::R}},
        {"left stick press runs",
         {PadButtonEvent(PadButton::LeftStick)},
         {},
         {},
         {KeyCode::LeftShift}},
        {"Start pauses", {PadButtonEvent(PadButton::Start)}, {}, {"Pause"}, {}},
        {"d-pad", {PadButtonEvent(PadButton::DPadLeft)}, {}, {"UiLeft"}, {}},
        {"an unbound button", {PadButtonEvent(PadButton::RightShoulder)}, {}, {}, {}},
    };
    // These three lists decide what is checked at all. A case that expects a name absent from them
    // would pass without being tested, so extend them along with the cases.
    const std::vector<std::string> allAxes = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                              "Zoom"};
    const std::vector<std::string> allButtons = {"Jump",   "Fire1",  "Interact", "Pause",
                                                 "Submit", "Cancel", "UiUp",     "UiDown",
                                                 "UiLeft", "UiRight"};
    const std::vector<KeyCode> allKeys = {KeyCode::C, KeyCode::R, KeyCode::LeftShift, KeyCode::D,
                                          KeyCode::A};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one InputState, and held sticks and buttons outlast a frame. Without the
        // clear, one case's input would add to the next, and a button still held would not count
        // as newly pressed.
        input().Clear();
        for (const InputEvent& e : c.events) {
            input().QueueEvent(e);
        }
        // Exactly one frame: GetButtonDown holds only in the frame of the press, and the ramping
        // key's expected share is that of a single frame.
        StepFrames(1);
        for (const std::string& axis : allAxes) {
            float expected = 0.0f;
            for (const Read& read : c.axes) {
                // Keeps the 0 unless the case names this axis, so unnamed axes are checked to be
                // at rest.
                expected = read.axis == axis ? read.value : expected;
            }
            EXPECT_NEAR(Input::GetAxis(axis), expected, 1e-5f) << axis;
        }
        for (const std::string& button : allButtons) {
            const bool expected =
                std::find(c.buttons.begin(), c.buttons.end(), button) != c.buttons.end();
            EXPECT_EQ(Input::GetButton(button), expected) << button;
            // Equal to the held state because the press happened in this very frame.
            EXPECT_EQ(Input::GetButtonDown(button), expected) << button;
        }
        for (KeyCode key : allKeys) {
            const bool expected = std::find(c.keys.begin(), c.keys.end(), key) != c.keys.end();
            EXPECT_EQ(Input::GetKey(key), expected) << KeyCodeName(key);
        }
    }
}

TEST_F(PadInputMap, HeldPadInputStaysUntilReleasedAndSharesKeysWithTheKeyboard) {
    // The pad's B and the keyboard's C both hold the crouch key: it is up only once both let go.
    input().QueueEvent(PadButtonEvent(PadButton::B));
    // Two sources now hold one key, so letting go of either must leave it held.
    input().QueueEvent(KeyEvent(KeyCode::C));
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    // Reuses the press and changes only its kind, so the release is sure to name the same key.
    InputEvent keyUp = KeyEvent(KeyCode::C);
    keyUp.kind = Kind::KeyUp;
    input().QueueEvent(keyUp);
    StepFrames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::C));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::C));
    // The last holder lets go, so this frame reports the key's release, along with that of the
    // button B is bound to as well.
    input().QueueEvent(PadButtonEvent(PadButton::B, false));
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::C));
    EXPECT_TRUE(Input::GetButtonUp("Cancel"));

    // A stick held still keeps turning the view every frame, by the frame's share.
    input().QueueEvent(PadAxisEvent(PadAxis::RightX, -1.0f));
    // No event arrives before the second frame, so the reading there comes from the remembered
    // stick position. It is one frame's share and not the sum of two.
    StepFrames(1);
    StepFrames(1);
    EXPECT_NEAR(Input::GetAxis("Mouse X"), -kFullLookPerFrame, 1e-5f);
}

// The steps run in order on one state without clearing, because the answer depends on what came
// before: 0.4 keeps a pressed trigger held, while 0.45 after a release does not press it again.
// Pressing takes 0.5, and letting go happens between 0.36 and 0.34.
TEST_F(PadInputMap, TheTriggerLetsGoBelowWhereItPresses) {
    struct Step {
        float trigger;
        bool held;
    };
    const std::vector<Step> steps = {{0.49f, false}, {0.5f, true},   {0.4f, true}, {0.36f, true},
                                     {0.34f, false}, {0.45f, false}, {1.0f, true}, {0.0f, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.trigger);
        input().QueueEvent(PadAxisEvent(PadAxis::RightTrigger, s.trigger));
        StepFrames(1);
        EXPECT_EQ(Input::GetButton("Fire1"), s.held);
    }
}

TEST_F(PadInputMap, FullDeflectionTurnsAsTheTrackPadDoesAtItsRate) {
    // The track pad's drag of the pixels the stick stands for in one frame...
    const float pixels = InputState::kPadLookPixelsPerSecond * static_cast<float>(kFrameSeconds);
    PointerEventData data;
    data.delta = {pixels, 0.0f};
    // Pushed straight at the pad's object, so the test does not depend on where the pad lies on
    // screen.
    PointerEventQueue::Push(runtime, {PointerEventKind::Drag, trackPad_->gameObject(), data});
    StepFrames(1);
    const float byTrackPad = Input::GetAxis("Mouse X");
    // Without this, two readings of zero would agree and the comparison below would prove nothing.
    ASSERT_GT(byTrackPad, 0.0f);
    // Ends the drag and lets a frame pass, so the track pad adds nothing to the stick's reading.
    PointerEventQueue::Push(runtime, {PointerEventKind::EndDrag, trackPad_->gameObject(), {}});
    StepFrames(1);
    // ...reads as the stick held fully over for that frame.
    input().QueueEvent(PadAxisEvent(PadAxis::RightX, 1.0f));
    StepFrames(1);
    EXPECT_NEAR(Input::GetAxis("Mouse X"), byTrackPad, 1e-5f);
}

// The raw range is lopsided: -32768 / 32767 would be about -1.00003, which is further from -1 than
// EXPECT_FLOAT_EQ allows. Both ends must therefore come out at full deflection, and a trigger
// below zero reads as released.
TEST(GamepadAxisValue, SdlRangesBecomeTheGames) {
    struct Case {
        PadAxis axis;
        std::int16_t raw;
        float value;
    };
    const std::vector<Case> cases = {
        {PadAxis::LeftX, 32767, 1.0f},   {PadAxis::LeftX, -32768, -1.0f},
        {PadAxis::LeftY, -32768, 1.0f}, // SDL's up is negative, the game's positive
        {PadAxis::RightY, 32767, -1.0f}, {PadAxis::RightTrigger, 32767, 1.0f},
        {PadAxis::LeftTrigger, 0, 0.0f}, {PadAxis::LeftTrigger, -5, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GamepadInput::AxisValue(c.axis, c.raw), c.value) << c.raw;
    }
}

// ---- SDL's virtual joystick as the pad ----

struct Motors {
    int calls = 0;
    Uint16 low = 0;
    Uint16 high = 0;
};

// SDL calls this with the `userdata` given in the device's description, and a return of 0 reports
// success.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* motors = static_cast<Motors*>(userdata);
    ++motors->calls;
    motors->low = low;
    motors->high = high;
    return 0;
}

// Drives GamepadInput through SDL's own device and event path. The test holds its own joystick
// handle to play the player's hand, while `pads_` sees only the events.
class VirtualPad : public RuntimeFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        pads_ = std::make_unique<GamepadInput>(runtime.Get<InputState>());
        NewScene("Empty");
    }
    // The order matters: Unplug pumps events into `pads_`, so the pads must still exist then, and
    // both must be done with SDL before its event subsystem is let go.
    void TearDown() override {
        Unplug();
        pads_.reset();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    void Plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Declaring as many axes and buttons as the controller API has lets the tests use the
        // SDL_CONTROLLER constants as joystick indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        // SDL keeps this pointer for the device's life, so the device must be detached before the
        // fixture is destroyed. TearDown sees to that.
        desc.userdata = &motors_;
        desc.Rumble = RecordRumble;
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        // Delivers the event that announces the device, without which `pads_` would not know of it
        // yet.
        Pump();
        ASSERT_EQ(pads_->padCount(), 1);
    }
    void Unplug() {
        // The null handle marks the pad as unplugged, so TearDown may call this again after a test
        // has pulled the pad out itself.
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
            SDL_JoystickDetachVirtual(device_);
            Pump();
        }
    }
    // What the window does each frame: SDL's events into the pads, then the frame.
    void Pump() {
        // Values set on a virtual joystick turn into events only at SDL's next update, so this
        // comes before the polling.
        SDL_JoystickUpdate();
        SDL_Event event;
        // Empties the queue before the step, so everything set since the last pump lands in the
        // same frame.
        while (SDL_PollEvent(&event) != 0) {
            pads_->HandleEvent(event);
        }
        StepFrames(1);
    }

    std::unique_ptr<GamepadInput> pads_;
    Motors motors_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualPad, PlaysThroughTheGameControllerApiAndLetsGoWhenPulledOut) {
    Plug();
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Pump();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);

    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 0);
    Pump();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));

    // Pulled out with the trigger and stick held: nothing stays held.
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_Y, 1);
    Pump();
    EXPECT_TRUE(Input::GetKey(KeyCode::R));
    Unplug();
    // Unplug has already run a frame, so this checks that nothing comes back in a later one
    // either.
    Pump();
    EXPECT_EQ(pads_->padCount(), 0);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);

    // Plugged in again, it plays again.
    Plug();
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_X, 1);
    Pump();
    EXPECT_TRUE(Input::GetButtonDown("Interact"));
}

TEST_F(VirtualPad, RumbleReachesThePadsMotors) {
    Plug();
    pads_->Rumble({1.0f, 0.5f, 0.2f});
    EXPECT_EQ(motors_.calls, 1);
    // Full strength is the motor's top value, 65535. Half is 32767.5, cut down to 32767, which is
    // 0x7FFF.
    EXPECT_EQ(motors_.low, 0xFFFF);
    EXPECT_EQ(motors_.high, 0x7FFF);
}

} // namespace
