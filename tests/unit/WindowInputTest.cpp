// The window's touch and mouse events on their way to the touch controls and the input map:
// several fingers at once, each on its own control, beside the mouse, held or free.
#include "app/WindowInput.h"
#include "RuntimeFixture.h"
#include "app/Window.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/DeviceVisibility.h"
#include "platform/input/Input.h"
#include "platform/input/TouchPad.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A joystick over the left half of the screen and a track pad over the right half, on a
// canvas in an offscreen window of the screen's size.
class WindowTouch : public RuntimeFixture {
protected:
    static void SetUpTestSuite() {
        std::string error;
        window = Window::Open(Window::Kind::Offscreen, {kWidth, kHeight}, false, error).release();
        ASSERT_NE(window, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        Screen::SetSize(kWidth, kHeight);
        auto scene = std::make_unique<Scene>("Touch");
        GameObject* canvas = scene->CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        const auto half = [&](const char* name, float from, float to) {
            GameObject* object = scene->CreateGameObject(name, canvas->transform());
            auto* rect = object->AddComponent<RectTransform>();
            rect->setAnchorMin({from, 0.0f});
            rect->setAnchorMax({to, 1.0f});
            object->AddComponent<Image>();
            return object;
        };
        stick = half("Stick", 0.0f, 0.5f)->AddComponent<VirtualJoystick>();
        stick->radius = 60.0f; // canvas units: 40 pixels on this screen (scale 2/3)
        half("Pad", 0.5f, 1.0f)->AddComponent<TouchPad>();
        runtime.StartScene(std::move(scene));
        input = std::make_unique<WindowInput>(*window, runtime.Get<InputState>());
        StepFrames(1);
    }

    // A finger event at screen pixels from the bottom left (SDL's are normalised, from the top).
    void Finger(Uint32 type, SDL_FingerID id, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = 1.0f - at.y / kHeight;
        input->HandleTouch(e);
    }
    void MouseButton(Uint32 type, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(kHeight - at.y);
        input->HandleMouse(e);
    }
    void MouseMotion(int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 640 + dx;
        e.motion.y = 360;
        e.motion.xrel = dx;
        input->HandleMouse(e);
    }

    static inline Window* window = nullptr;
    std::unique_ptr<WindowInput> input;
    VirtualJoystick* stick = nullptr;
};

TEST_F(WindowTouch, TwoFingersWalkAndLookTogetherBesideTheMouse) {
    const glm::vec2 left(300, 200);
    const glm::vec2 right(1000, 300);
    Finger(SDL_FINGERDOWN, 71, left);
    Finger(SDL_FINGERDOWN, 72, right);
    StepFrames(1);
    Finger(SDL_FINGERMOTION, 71, left + glm::vec2(20, 0)); // past the drag threshold
    Finger(SDL_FINGERMOTION, 72, right + glm::vec2(30, 0));
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f); // 20 of the stick's 40 pixels
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);

    // Each finger keeps its own control: the right one moving on does not move the stick.
    Finger(SDL_FINGERMOTION, 72, right + glm::vec2(50, 0));
    input->SetMouseCaptured(true);
    MouseMotion(10); // the held mouse looks as well, at the mouse's own scale
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f + 10.0f * InputState::kMouseLookPerPixel);

    Finger(SDL_FINGERUP, 71, left + glm::vec2(20, 0));
    Finger(SDL_FINGERMOTION, 72, right + glm::vec2(60, 0));
    StepFrames(1); // the lifting frame still counts for the stick
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    // A new finger on the stick while the other stays on the pad.
    Finger(SDL_FINGERDOWN, 73, left);
    StepFrames(1);
    Finger(SDL_FINGERMOTION, 73, left + glm::vec2(-60, 0));
    Finger(SDL_FINGERMOTION, 72, right + glm::vec2(40, 0));
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -2.0f);
}

// The wheel scrolls what is under the pointer, so the pointer is where the mouse moved to even
// with no button down, and stays where it was while the window holds the mouse.
TEST_F(WindowTouch, TheMouseMovedWithoutAButtonIsWhereTheWheelTurns) {
    MouseMotion(100);
    EXPECT_EQ(UiEventSystem::pointerPosition(), glm::vec2(740.0f, 360.0f));
    input->SetMouseCaptured(true);
    MouseMotion(-300);
    EXPECT_EQ(UiEventSystem::pointerPosition(), glm::vec2(740.0f, 360.0f));
}

TEST_F(WindowTouch, TheFirstFingerFindsAStickHiddenWhileKeysWerePlayed) {
    stick->gameObject()->AddComponent<DeviceVisibility>();
    TapKey(KeyCode::W);
    ASSERT_EQ(Input::device(), InputDevice::KeyboardMouse);
    const glm::vec2 left(300, 200);
    Finger(SDL_FINGERDOWN, 81, left);
    StepFrames(1);
    EXPECT_EQ(Input::device(), InputDevice::Touch);
    Finger(SDL_FINGERMOTION, 81, left + glm::vec2(20, 0));
    StepFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f) << "the landing finger took the stick";
    Finger(SDL_FINGERUP, 81, left + glm::vec2(20, 0));
    StepFrames(2);
}

TEST_F(WindowTouch, ALeftClickOverThePadShootsOnlyWhileTheMouseIsHeld) {
    const glm::vec2 onPad(1000, 300);
    struct Case {
        bool captured;
        bool fires;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.captured ? "held" : "free");
        input->SetMouseCaptured(c.captured);
        MouseButton(SDL_MOUSEBUTTONDOWN, onPad);
        StepFrames(1);
        EXPECT_EQ(Input::GetButtonDown("Fire1"), c.fires);
        MouseButton(SDL_MOUSEBUTTONUP, onPad);
        StepFrames(1);
        EXPECT_FALSE(Input::GetButton("Fire1"));
    }
}

} // namespace
