// The key letter beside an on-screen button: it names the button's shortcut key, keeps its own
// text for a button without one, and goes away once a finger touches the screen.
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

#include <gtest/gtest.h>

namespace {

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Text* hint = ButtonWithHint(c.key, c.ownText);
        StepFrames(1);
        EXPECT_EQ(hint->text, c.shown);
        EXPECT_TRUE(hint->enabled());
    }
}

TEST_F(KeyHintScene, IsHiddenFromTheFirstTouchOn) {
    Text* hint = ButtonWithHint(KeyCode::U, "");
    StepFrames(1);
    EXPECT_TRUE(hint->enabled()) << "a desktop player sees the key";
    InputEvent touch;
    touch.kind = InputEvent::Kind::Touch;
    runtime.Get<InputState>().QueueEvent(touch);
    StepFrames(1);
    EXPECT_FALSE(hint->enabled());
    StepFrames(1);
    EXPECT_FALSE(hint->enabled()) << "the game stays a touch game";
}

} // namespace
