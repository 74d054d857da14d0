// The hint beside an on-screen button: it names the button's shortcut key, keeps its own text
// for a button without one, shows the pad's button while a pad is played, and goes away while the
// game is played by touch.
#include "game/menu/KeyHint.h"
#include "RuntimeFixture.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigator.h"

#include <gtest/gtest.h>

namespace {

// Builds buttons with a hint text as their child, steps frames and checks which text the hint
// shows and whether it is enabled. The device in play is changed by queueing events on the
// runtime's InputState, and a frame has to be stepped before the hint's text reflects them.
// TextFor can also be asked directly for a given device, with no event or frame.
class KeyHintScene : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        NewScene("Hints");
    }
    // A button with a hint below it; `key` None gives it no shortcut.
    Text* ButtonWithHint(KeyCode key, const char* ownText) {
        GameObject* button = scene->CreateGameObject("Button");
        button->AddComponent<Button>();
        // Without a key the button gets no ButtonShortcut component at all, rather than one whose
        // key is None.
        if (key != KeyCode::None) {
            button->AddComponent<ButtonShortcut>()->key = key;
        }
        GameObject* hint = scene->CreateGameObject("Key", button->transform());
        auto* text = hint->AddComponent<Text>();
        text->text = ownText;
        hint->AddComponent<KeyHint>();
        return text;
    }
};

TEST_F(KeyHintScene, NamesTheShortcutKeyOrKeepsItsOwnText) {
    const struct {
        KeyCode key;
        const char* ownText;
        const char* shown;
    } cases[] = {
        {KeyCode::X, "", "X"},
        {KeyCode::Escape, "", "Esc"},
        {KeyCode::Return, "", "Enter"},
        {KeyCode::None, "P", "P"},
    };
    // Buttons of earlier cases stay in the scene, so each hint is checked right after its own
    // frame. Where a key is given the own text is empty, so the shown name can come only from the
    // key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Text* hint = ButtonWithHint(c.key, c.ownText);
        StepFrames(1);
        EXPECT_EQ(hint->text, c.shown);
        EXPECT_TRUE(hint->enabled());
    }
}

TEST_F(KeyHintScene, FollowsTheDeviceLastPlayedWith) {
    Text* hint = ButtonWithHint(KeyCode::Escape, "");
    Text* ownKey = ButtonWithHint(KeyCode::None, "P");
    InputState& input = runtime.Get<InputState>();
    // One frame follows each event, so the checks after a call see that event's effect.
    const auto play = [&](InputEvent event) {
        input.QueueEvent(std::move(event));
        StepFrames(1);
    };
    StepFrames(1);
    EXPECT_TRUE(hint->enabled()) << "a desktop player sees the key";
    EXPECT_EQ(hint->text, "Esc");

    InputEvent touch;
    touch.kind = InputEvent::Kind::Touch;
    play(touch);
    EXPECT_FALSE(hint->enabled());
    EXPECT_FALSE(ownKey->enabled());

    InputEvent padButton;
    padButton.kind = InputEvent::Kind::PadButtonDown;
    padButton.padButton = PadButton::X;
    // The pad's X is pressed, yet the hints read B and Start: the press only tells which device is
    // in use, and the text follows from each hint's own button.
    play(padButton);
    EXPECT_TRUE(hint->enabled());
    EXPECT_EQ(hint->text, "B");
    EXPECT_EQ(ownKey->text, "Start");

    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.key = KeyCode::W;
    // W belongs to neither button. The second hint must return to P although Start was shown in
    // its place, so its own text has to outlive the switch to the pad.
    play(key);
    EXPECT_TRUE(hint->enabled()) << "a key after a touch brings the letters back";
    EXPECT_EQ(hint->text, "Esc");
    EXPECT_EQ(ownKey->text, "P");
}

TEST_F(KeyHintScene, WithAPadAKeyWithoutAPadButtonShowsAOnTheFocusedButton) {
    Text* hint = ButtonWithHint(KeyCode::N, "");
    StepFrames(1);
    auto* hints = hint->gameObject()->GetComponent<KeyHint>();
    EXPECT_EQ(hints->TextFor(InputDevice::KeyboardMouse), "N");
    EXPECT_EQ(hints->TextFor(InputDevice::Pad), "") << "not focused: the pad cannot press it";
    EXPECT_EQ(hints->TextFor(InputDevice::Touch), "");
    // No frame is stepped after the focus moves, so TextFor must look at the focus when it is
    // called.
    UiNavigator::Current()->Focus(hint->gameObject()->parentObject());
    EXPECT_EQ(hints->TextFor(InputDevice::Pad), "A");
}

} // namespace
