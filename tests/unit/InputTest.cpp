// The input map: axes and buttons from keys, mouse and scripts, and from the touch-controls kit
// (joystick, track pad, on-screen buttons) through pointer events.
#include "platform/input/Input.h"
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchPad.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/NavMeshAgent.h"
#include "platform/ui/PointerEventQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Kind = InputEvent::Kind;

// The defaults leave most fields neutral. The value is the amount for an axis and the button
// number for the mouse, so a plain Ev(Kind::MouseButtonDown) is the left button and 1.0f means the
// right one. A caller that needs vector, overUi or captured sets it on the returned event.
InputEvent Ev(Kind kind, KeyCode key = KeyCode::None, std::string name = {}, float value = 0.0f) {
    InputEvent e{};
    e.kind = kind;
    e.key = key;
    e.name = std::move(name);
    e.value = value;
    return e;
}

class InputTest : public RuntimeFixture {
protected:
    void SetUp() override {
        auto scene = std::make_unique<Scene>("Controls");
        stick_ = scene->CreateGameObject("Stick")->AddComponent<VirtualJoystick>();
        stick_->radius = 80.0f;
        pad_ = scene->CreateGameObject("Pad")->AddComponent<TouchPad>();
        jump_ = scene->CreateGameObject("JumpButton")->AddComponent<TouchButton>();
        jump_->buttonName = "Jump";
        run_ = scene->CreateGameObject("RunButton")->AddComponent<TouchButton>();
        run_->key = KeyCode::LeftShift;
        runtime.StartScene(std::move(scene));
        StepFrames(1);
    }

    InputState& input() { return runtime.Get<InputState>(); }
    void Key(KeyCode key, bool down) {
        input().QueueEvent(Ev(down ? Kind::KeyDown : Kind::KeyUp, key));
    }
    void Event(InputEvent e) { input().QueueEvent(std::move(e)); }
    void Pointer(PointerEventKind kind, Component* on, glm::vec2 delta = {}) {
        PointerEventData data;
        data.delta = delta;
        PointerEventQueue::Push(runtime, {kind, on->gameObject(), data});
    }
    // One frame; afterwards the input reads as that frame's Update saw it.

    VirtualJoystick* stick_ = nullptr;
    TouchPad* pad_ = nullptr;
    TouchButton* jump_ = nullptr;
    TouchButton* run_ = nullptr;
};

TEST_F(InputTest, KeysAndScriptsDriveTheMovementAxes) {
    struct Case {
        std::vector<KeyCode> held;
        float scripted; // a script's held "Horizontal"
        float horizontal;
        float vertical;
    };
    const std::vector<Case> cases = {
        {{KeyCode::D}, 0.0f, 1.0f, 0.0f},
        {{KeyCode::LeftArrow, KeyCode::W}, 0.0f, -1.0f, 1.0f},
        {{KeyCode::A, KeyCode::D, KeyCode::S}, 0.0f, 0.0f, -1.0f},
        {{}, 0.5f, 0.5f, 0.0f},
        {{KeyCode::D}, 0.5f, 1.0f, 0.0f}, // sources add up, then clamp
        {{KeyCode::A}, 0.5f, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
        for (KeyCode k : c.held) {
            Key(k, true);
        }
        Event(Ev(Kind::Axis, KeyCode::None, "Horizontal", c.scripted));
        StepSeconds(InputState::kKeyAxisRampSeconds); // the keys' share has ramped up
        StepFrames(1);                                // held values stay
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), c.vertical);
        for (KeyCode k : c.held) {
            Key(k, false);
        }
        StepSeconds(InputState::kKeyAxisRampSeconds);
        StepFrames(1);
    }
}

// A walking key eases the axis in and out, so a tap moves a step; turning about drops through 0
// at once instead of coasting the old way first.
TEST_F(InputTest, TheWalkingKeysRampTheirAxisInAndOut) {
    const float step = static_cast<float>(kFrameSeconds) / InputState::kKeyAxisRampSeconds;
    Key(KeyCode::D, true);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), step);
    StepSeconds(0.1 - kFrameSeconds);
    EXPECT_LT(Input::GetAxis("Horizontal"), 1.0f) << "not full after 0.1 s";
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "full by 0.2 s";

    Key(KeyCode::D, false);
    Key(KeyCode::A, true);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -step) << "the other way starts from 0";

    StepSeconds(0.2);
    Key(KeyCode::A, false);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f + step);
    StepSeconds(0.1 - kFrameSeconds);
    EXPECT_LT(Input::GetAxis("Horizontal"), 0.0f) << "still stopping after 0.1 s";
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "at rest by 0.2 s";
}

// Escape while the mouse is held frees it and is taken, so no pause or back button answers it;
// the next Escape reaches the game. The hold comes back with a click in the view, or with the
// next stretch of looking once the game stopped asking.
TEST_F(InputTest, EscapeFreesAHeldMouseBeforeItReachesTheGame) {
    const auto escape = [&] {
        Key(KeyCode::Escape, true);
        StepFrames(1);
        const bool reached = Input::TakeButtonDown("Cancel");
        Key(KeyCode::Escape, false);
        StepFrames(1);
        return reached;
    };
    input().RequestMouseCapture(true);
    EXPECT_TRUE(Input::mouseHeld());
    EXPECT_FALSE(escape()) << "the first Escape only frees the mouse";
    EXPECT_FALSE(Input::mouseHeld());
    EXPECT_TRUE(input().mouseFreedByPlayer());
    EXPECT_TRUE(escape()) << "with the mouse free, Escape is the game's";
    EXPECT_FALSE(Input::mouseHeld());

    input().TakeMouseBack(); // a click in the view
    EXPECT_TRUE(Input::mouseHeld());
    EXPECT_FALSE(escape());
    input().RequestMouseCapture(false); // a panel opens
    EXPECT_FALSE(Input::mouseHeld());
    EXPECT_TRUE(escape()) << "no hold to free: the panel's back button or the pause takes it";
    input().RequestMouseCapture(true); // the panel closes
    EXPECT_TRUE(Input::mouseHeld()) << "the next stretch of looking holds the mouse again";
}

TEST_F(InputTest, ButtonsComeFromTheirKeysTheMouseAndScripts) {
    Key(KeyCode::Space, true);
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Event(Ev(Kind::ButtonDown, KeyCode::None, "Jump")); // a script presses it as well
    StepFrames(1);
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    Key(KeyCode::Space, false);
    StepFrames(1);
    EXPECT_TRUE(Input::GetButton("Jump")); // still held by the script
    Event(Ev(Kind::ButtonUp, KeyCode::None, "Jump"));
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));

    // Which named button each press reaches: "Fire1", "Interact" or neither.
    struct Case {
        InputEvent press;
        InputEvent release;
        bool fires;
        bool interacts;
    };
    InputEvent onUi = Ev(Kind::MouseButtonDown);
    onUi.overUi = true;
    const InputEvent rightDown = Ev(Kind::MouseButtonDown, KeyCode::None, "", 1.0f);
    const InputEvent rightUp = Ev(Kind::MouseButtonUp, KeyCode::None, "", 1.0f);
    const std::vector<Case> cases = {
        // Left Ctrl crouches (with C); a crouch must not also shoot.
        {Ev(Kind::KeyDown, KeyCode::LeftControl), Ev(Kind::KeyUp, KeyCode::LeftControl), false,
         false},
        {Ev(Kind::KeyDown, KeyCode::RightControl), Ev(Kind::KeyUp, KeyCode::RightControl), true,
         false},
        {Ev(Kind::MouseButtonDown), Ev(Kind::MouseButtonUp), true, false},
        {onUi, Ev(Kind::MouseButtonUp), false, false}, // the press belongs to an on-screen control
        {rightDown, rightUp, false, false},
        {Ev(Kind::KeyDown, KeyCode::E), Ev(Kind::KeyUp, KeyCode::E), false, true},
        {Ev(Kind::ButtonDown, KeyCode::None, "Interact"),
         Ev(Kind::ButtonUp, KeyCode::None, "Interact"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
        Event(c.press);
        StepFrames(1);
        EXPECT_EQ(Input::GetButtonDown("Fire1"), c.fires);
        EXPECT_EQ(Input::GetButtonDown("Interact"), c.interacts);
        if (c.press.kind == Kind::KeyDown) {
            EXPECT_TRUE(Input::GetKey(c.press.key)); // the key itself still reads as held
        }
        Event(c.release);
        StepFrames(1);
        EXPECT_EQ(Input::GetButtonUp("Fire1"), c.fires);
        EXPECT_EQ(Input::GetButtonUp("Interact"), c.interacts);
        EXPECT_FALSE(Input::GetButton("Fire1"));
        EXPECT_FALSE(Input::GetButton("Interact"));
    }
}

TEST_F(InputTest, MouseLooksOnlyWhileTheRightButtonIsHeld) {
    InputEvent move = Ev(Kind::MouseMove);
    move.vector = {10.0f, -5.0f};
    Event(move);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    Event(Ev(Kind::MouseButtonDown, KeyCode::None, "", 1.0f));
    Event(move);
    Event(move);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 20.0f * InputState::kMouseLookPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10.0f * InputState::kMouseLookPerPixel);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f); // a delta, for its frame only
}

TEST_F(InputTest, AHeldMouseLooksWithoutAButtonAtTheSameScale) {
    InputEvent captured = Ev(Kind::MouseMove);
    captured.vector = {10.0f, -5.0f};
    captured.captured = true;
    Event(captured);
    Event(captured);
    StepFrames(1);
    // As with the right button held.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 20.0f * InputState::kMouseLookPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10.0f * InputState::kMouseLookPerPixel);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    // Let go of (a panel opened): the same movement is a plain pointer move again.
    InputEvent free = captured;
    free.captured = false;
    Event(free);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
}

TEST_F(InputTest, TheJoystickGivesTheSameAxesAsKeys) {
    Pointer(PointerEventKind::Down, stick_);
    Pointer(PointerEventKind::Drag, stick_, {40.0f, 0.0f});
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    Pointer(PointerEventKind::Drag, stick_, {200.0f, 0.0f}); // held at the rim
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Pointer(PointerEventKind::Drag, stick_, {-80.0f, 80.0f});
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f); // held while the finger stays
    Pointer(PointerEventKind::EndDrag, stick_);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f); // the lifting frame still counts
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, TheKnobFollowsTheFingerInTheSticksUnits) {
    // On a canvas at half scale: a radius of 80 units is 40 screen pixels.
    stick_->transform()->setLocalScale(glm::vec3(0.5f));
    GameObject* knob = runtime.activeScene()->CreateGameObject("Knob", stick_->transform());
    stick_->knob = knob->transform();
    Pointer(PointerEventKind::Down, stick_);
    Pointer(PointerEventKind::Drag, stick_, {20.0f, 0.0f});
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(knob->transform()->localPosition().x, 40.0f);
    Pointer(PointerEventKind::Drag, stick_, {0.0f, -100.0f}); // held at the rim
    StepFrames(1);
    const glm::vec3 atRim = knob->transform()->localPosition();
    EXPECT_NEAR(glm::length(glm::vec2(atRim)), 80.0f, 1e-3f);
    EXPECT_NEAR(glm::length(glm::vec2(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"))),
                1.0f, 1e-5f);
    Pointer(PointerEventKind::EndDrag, stick_);
    StepFrames(1);
    EXPECT_EQ(knob->transform()->localPosition(), glm::vec3(0.0f)); // back at rest
}

TEST_F(InputTest, ADisabledJoystickFeedsNothing) {
    Pointer(PointerEventKind::Drag, stick_, {80.0f, 0.0f});
    StepFrames(1);
    ASSERT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    stick_->setEnabled(false); // lets go at once
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    Pointer(PointerEventKind::Drag, stick_, {80.0f, 0.0f});
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, TheTrackPadLooksForTheFrameOfTheDrag) {
    Pointer(PointerEventKind::Drag, pad_, {30.0f, 10.0f});
    Pointer(PointerEventKind::Drag, pad_, {10.0f, 0.0f});
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 4.0f); // as 40 pixels of mouse movement
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 1.0f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    pad_->setEnabled(false);
    Pointer(PointerEventKind::Drag, pad_, {30.0f, 10.0f});
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, OnScreenButtonsPressButtonsAndKeys) {
    // A tap: down and up in one frame, as a click gives them.
    Pointer(PointerEventKind::Down, jump_);
    Pointer(PointerEventKind::Up, jump_);
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));

    Pointer(PointerEventKind::Down, run_);
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
    Key(KeyCode::LeftShift, true); // the keyboard's shift as well
    StepFrames(1);
    Pointer(PointerEventKind::Up, run_);
    StepFrames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift)); // the key still holds it
    Key(KeyCode::LeftShift, false);
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));

    GameObject* glow = runtime.activeScene()->CreateGameObject("Glow");
    glow->SetActive(false);
    jump_->pressedLook = glow;
    Pointer(PointerEventKind::Down, jump_);
    StepFrames(1);
    EXPECT_TRUE(glow->activeSelf()); // lit while the finger is on it
    Pointer(PointerEventKind::Up, jump_);
    StepFrames(1);
    EXPECT_FALSE(glow->activeSelf());

    Pointer(PointerEventKind::Down, run_);
    StepFrames(1);
    run_->gameObject()->SetActive(false); // a button that goes away lets go
    StepFrames(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
}

using TouchControlsData = RuntimeFixture;

TEST_F(TouchControlsData, SceneDataConfiguresTheKit) {
    std::string error;
    auto scene = SceneLoader::LoadJson(nlohmann::json::parse(R"({"name": "Kit", "objects": [
        {"name": "Run", "components": [{"type": "TouchButton", "key": "LeftShift"}]},
        {"name": "Fire", "components": [{"type": "TouchButton", "buttonName": "Fire1"}]},
        {"name": "Stick", "components": [{"type": "VirtualJoystick", "radius": 50,
                                          "enabled": false}]},
        {"name": "Guide", "components": [{"type": "NavMeshAgent", "speed": 2,
                                          "stoppingDistance": 0.5}]}]})"),
                                       "kit.json", error);
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_EQ(scene->FindByPath("Run")->GetComponent<TouchButton>()->key, KeyCode::LeftShift);
    EXPECT_EQ(scene->FindByPath("Fire")->GetComponent<TouchButton>()->buttonName, "Fire1");
    auto* stick = scene->FindByPath("Stick")->GetComponent<VirtualJoystick>();
    EXPECT_FLOAT_EQ(stick->radius, 50.0f);
    EXPECT_FALSE(stick->enabled());
    EXPECT_FLOAT_EQ(scene->FindByPath("Guide")->GetComponent<NavMeshAgent>()->stoppingDistance,
                    0.5f);
}

} // namespace
