// The player's bindings: binding a taken key or pad button swaps, the input map reads keys
// through the bindings (the new key does the action, the old one nothing), toggled actions
// latch, the look's comfort options scale and turn over each device's share, and the store's
// keys come back as the bindings they were saved from.
#include "platform/input/ControlBindings.h"
#include "RuntimeFixture.h"
#include "game/player/ControlPreferences.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

namespace {

using Kind = InputEvent::Kind;

// The braces zero the fields that are not set here, so a test's event carries nothing but its kind
// and its key.
InputEvent KeyEvent(KeyCode key, bool down) {
    InputEvent e{};
    e.kind = down ? Kind::KeyDown : Kind::KeyUp;
    e.key = key;
    return e;
}

InputEvent PadEvent(PadButton button, bool down) {
    InputEvent e{};
    e.kind = down ? Kind::PadButtonDown : Kind::PadButtonUp;
    e.padButton = button;
    return e;
}

// A binding never leaves two actions on one key: the displaced action receives the key the other
// one gave up. Fire starts on RightControl, so taking F hands RightControl to ChooseZone. LookUp
// starts with no key, so taking W leaves MoveForward with none. BindKey returns the displaced
// action, or Action::Count when there was none, which includes binding an action to the key it
// already has.
TEST(ControlBindings, BindingATakenKeyOrButtonSwapsTheTwoActions) {
    const struct {
        const char* what;
        Action action;
        KeyCode key;
        Action displaced;  // Action::Count: the key was free
        KeyCode theirsNow; // what the displaced action holds afterwards
    } cases[] = {
        {"fire onto choose zone's F", Action::Fire, KeyCode::F, Action::ChooseZone,
         KeyCode::RightControl},
        {"a free key", Action::Fire, KeyCode::Q, Action::Count, KeyCode::None},
        {"its own key again", Action::Jump, KeyCode::Space, Action::Count, KeyCode::None},
        {"a look key, which had none, onto W", Action::LookUp, KeyCode::W, Action::MoveForward,
         KeyCode::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the defaults, because a swap left over from the row before would
        // change who holds what.
        ControlBindings bindings;
        EXPECT_EQ(bindings.BindKey(c.action, c.key), c.displaced);
        EXPECT_EQ(bindings.key(c.action), c.key);
        EXPECT_EQ(bindings.ActionOnKey(c.key), c.action);
        if (c.displaced != Action::Count) {
            EXPECT_EQ(bindings.key(c.displaced), c.theirsNow);
        }
    }
    // The pad follows the same swap: Jump takes Y from Reload and Reload gets A, then the reset
    // puts both back.
    ControlBindings pads;
    EXPECT_EQ(pads.BindPad(Action::Jump, PadButton::Y), Action::Reload);
    EXPECT_EQ(pads.pad(Action::Reload), PadButton::A);
    pads.ResetToDefaults();
    EXPECT_EQ(pads.pad(Action::Jump), PadButton::A);
    EXPECT_EQ(pads.pad(Action::Reload), PadButton::Y);
}

// Looking up the holder of a key gives one action, so if two actions had the same default, at
// least one of them would get the other's name back and fail. The trip through the name likewise
// catches two actions with one name.
TEST(ControlBindings, NoTwoActionsShareADefault) {
    ControlBindings bindings;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const Action action = static_cast<Action>(i);
        SCOPED_TRACE(InfoOf(action).name);
        EXPECT_EQ(ActionFromName(InfoOf(action).name), action);
        // An action may have no default. None marks that for keys and PadButton::Count for the
        // pad, and such actions are left out since several may share the empty value.
        if (bindings.key(action) != KeyCode::None) {
            EXPECT_EQ(bindings.ActionOnKey(bindings.key(action)), action);
            EXPECT_EQ(ActionWithDefaultKey(bindings.key(action)), action);
        }
        if (bindings.pad(action) != PadButton::Count) {
            EXPECT_EQ(bindings.ActionOnPad(bindings.pad(action)), action);
        }
    }
}

class BoundInput : public RuntimeFixture {
protected:
    InputState& input() { return runtime.Get<InputState>(); }
    // Queues one event and runs one frame, so a "Down" question asked right afterwards is about
    // this event alone.
    void Press(InputEvent event) {
        input().QueueEvent(std::move(event));
        StepFrames(1);
    }
    // Changes a copy of the live bindings and hands the whole set back, so earlier rebinds in the
    // same test stay in force and the action that loses its key is swapped as usual.
    void Rebind(Action action, KeyCode key) {
        ControlBindings bindings = input().bindings();
        bindings.BindKey(action, key);
        input().SetBindings(bindings);
    }
};

// Giving F to Fire moves ChooseZone to RightControl. GetKey with an action's default key asks for
// that action, not for the physical key, which is why GetKey(F) is true while only RightControl is
// down.
TEST_F(BoundInput, AKeyDoesTheActionItIsBoundToAndNothingElse) {
    Rebind(Action::Fire, KeyCode::F);
    Press(KeyEvent(KeyCode::RightControl, true));
    EXPECT_FALSE(Input::GetButton("Fire1")) << "fire's old key is choose zone's now";
    EXPECT_TRUE(Input::GetAction(Action::ChooseZone));
    EXPECT_TRUE(Input::GetKey(KeyCode::F)) << "F, choose zone's default, reads as choose zone";
    // RightControl has to come up before F goes down. Left held, it would keep ChooseZone on and
    // the check that F no longer chooses a zone would fail.
    Press(KeyEvent(KeyCode::RightControl, false));
    Press(KeyEvent(KeyCode::F, true));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_FALSE(Input::GetAction(Action::ChooseZone));
    Press(KeyEvent(KeyCode::F, false));

    // A key that no action has by default stops being itself once an action takes it.
    Rebind(Action::Reload, KeyCode::J);
    Press(KeyEvent(KeyCode::J, true));
    EXPECT_TRUE(Input::GetActionDown(Action::Reload));
    EXPECT_FALSE(Input::GetKey(KeyCode::J));
}

// Menu buttons are read from their own keys beside the bindings, so one press of UpArrow gives
// both UiUp and LookUp.
TEST_F(BoundInput, TheMenusKeepTheirKeysWhateverIsBoundToThem) {
    Rebind(Action::LookUp, KeyCode::UpArrow);
    Press(KeyEvent(KeyCode::UpArrow, true));
    EXPECT_TRUE(Input::GetButtonDown("UiUp"));
    EXPECT_TRUE(Input::GetAction(Action::LookUp));
    EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow)) << "it no longer walks";
    Press(KeyEvent(KeyCode::UpArrow, false));
    EXPECT_FALSE(Input::GetButton("UiUp"));
}

// No key-up is sent for C. The action has to end because of the change of binding alone, or a
// player who rebinds with the key down would stay crouched.
TEST_F(BoundInput, ABindingChangedWhileHeldLetsGoOfTheOldAction) {
    Press(KeyEvent(KeyCode::C, true));
    EXPECT_TRUE(Input::GetAction(Action::Crouch));
    Rebind(Action::Crouch, KeyCode::X);
    StepFrames(1);
    EXPECT_FALSE(Input::GetAction(Action::Crouch));
}

// After the swap A holds Reload and Y holds Jump, while Submit stays on A. A is released before Y
// is pressed so that the Jump seen next can only come from Y.
TEST_F(BoundInput, ThePadPressesWhatItsButtonIsBoundTo) {
    ControlBindings bindings = input().bindings();
    bindings.BindPad(Action::Jump, PadButton::Y);
    input().SetBindings(bindings);
    Press(PadEvent(PadButton::A, true));
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButton("Submit")) << "the menus keep A";
    EXPECT_TRUE(Input::GetAction(Action::Reload));
    Press(PadEvent(PadButton::A, false));
    Press(PadEvent(PadButton::Y, true));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    // This reads the physical button, whatever it is bound to, whereas PadButtonForKey goes from
    // Space to the action that has it by default, Jump, and on to that action's present button.
    EXPECT_EQ(input().PadButtonPressed(), PadButton::Y);
    EXPECT_EQ(PadButtonForKey(KeyCode::Space), PadButton::Y) << "the hint of the jump";
}

// Press, release, press, release must read on, on, off, off: only a press flips the latch, and a
// release changes nothing.
TEST_F(BoundInput, AToggledActionStaysOnFromOnePressToTheNext) {
    ControlBindings bindings = input().bindings();
    bindings.SetToggled(Action::Crouch, true);
    input().SetBindings(bindings);
    const bool expected[] = {true, true, false, false};
    const bool down[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Press(KeyEvent(KeyCode::C, down[i]));
        EXPECT_EQ(Input::GetAction(Action::Crouch), expected[i]);
    }
    // The key is up again after this tap, so nothing but the latch keeps Crouch on. The ASSERT
    // matters, because without a set latch the check after the teardown would pass and prove
    // nothing.
    Press(KeyEvent(KeyCode::C, true));
    Press(KeyEvent(KeyCode::C, false));
    ASSERT_TRUE(Input::GetAction(Action::Crouch));
    input().SceneTeardown();
    StepFrames(1);
    EXPECT_FALSE(Input::GetAction(Action::Crouch)) << "the next scene starts standing";
}

// The mouse factor applies to both axes and the inversion to Y only: a move of 4 by 2 gives 4 and
// -2, each times the look per pixel and times 2.
TEST_F(BoundInput, EachDevicesLookIsScaledAndTurnedOverAsThePlayerChose) {
    LookComfort comfort;
    comfort.mouse = 2.0f;
    comfort.invertY = true;
    comfort.vibration = false;
    input().SetComfort(comfort);
    InputEvent move{};
    move.kind = Kind::MouseMove;
    move.captured = true;
    move.vector = {4.0f, 2.0f};
    Press(move);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 4.0f * InputState::kMouseLookPerPixel * 2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f * InputState::kMouseLookPerPixel * 2.0f);

    // The same comfort options are still set, so passing this value through them would turn the 1
    // into something else. The exact 1 also shows that the mouse move of the frame before has left
    // nothing on the axis.
    InputEvent held{};
    held.kind = Kind::Axis;
    held.name = "Mouse Y";
    held.value = 1.0f;
    Press(held);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 1.0f) << "a value a script holds is as it is";

    Input::Rumble(1.0f, 1.0f, 0.2f);
    EXPECT_TRUE(input().TakeRumbles().empty()) << "vibration is off";
}

// Only the direction is checked, not the turning speed: right is positive on X, and Y must stay at
// rest.
TEST_F(BoundInput, TheLookKeysTurnOnceBound) {
    Rebind(Action::LookRight, KeyCode::L);
    Press(KeyEvent(KeyCode::L, true));
    EXPECT_GT(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
}

// SaveBindings is given the keys and pad buttons, while the toggle, the inversion and the
// sensitivities are put in the store by hand under their own keys.
TEST_F(BoundInput, TheStoreKeepsTheBindingsAndTheComfortOptions) {
    ControlBindings bindings;
    bindings.BindKey(Action::Fire, KeyCode::F);
    bindings.BindPad(Action::Jump, PadButton::Y);
    ControlPreferences::SaveBindings(bindings);
    PlayerPrefs::SetInt(ControlPreferences::ToggleKey(Action::Run), 1);
    PlayerPrefs::SetInt(ControlPreferences::kInvertLookY, 1);
    PlayerPrefs::SetFloat("CameraSensitivity", 0.4f);
    PlayerPrefs::SetFloat(ControlPreferences::kPadSensitivity, 0.2f);
    // The live bindings go back to the defaults first, so whatever matches after Load must have
    // come from the store.
    input().SetBindings(ControlBindings());
    ControlPreferences::Load();

    const ControlBindings& loaded = input().bindings();
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const Action action = static_cast<Action>(i);
        SCOPED_TRACE(InfoOf(action).name);
        EXPECT_EQ(loaded.key(action), bindings.key(action));
        EXPECT_EQ(loaded.pad(action), bindings.pad(action));
    }
    EXPECT_TRUE(loaded.toggled(Action::Run));
    EXPECT_FALSE(loaded.toggled(Action::Crouch));
    EXPECT_TRUE(input().comfort().invertY);
    // The stored pad value is divided by the shared one, 0.2 / 0.4 = 0.5. The mouse has no value
    // of its own and falls back to the shared one, which makes its factor 1.
    EXPECT_FLOAT_EQ(input().comfort().pad, 0.5f) << "0.2 of the shared 0.4";
    EXPECT_FLOAT_EQ(input().comfort().mouse, 1.0f) << "none chosen: the shared one";
}

// Numbers outside the key and pad ranges, here 9999 and -3, must leave the action on its default
// instead of being cast to a key that doesn't exist.
TEST_F(BoundInput, AStoredBindingThatNamesNoKeyIsPassedOver) {
    PlayerPrefs::SetInt(ControlPreferences::KeyBindingKey(Action::Fire), 9999);
    PlayerPrefs::SetInt(ControlPreferences::PadBindingKey(Action::Jump), -3);
    // Two stored bindings on one key: the later action has it, the earlier takes its key.
    PlayerPrefs::SetInt(ControlPreferences::KeyBindingKey(Action::Jump),
                        static_cast<int>(KeyCode::E));
    ControlPreferences::Load();
    EXPECT_EQ(input().bindings().key(Action::Fire), KeyCode::RightControl);
    EXPECT_EQ(input().bindings().pad(Action::Jump), PadButton::A);
    EXPECT_EQ(input().bindings().key(Action::Jump), KeyCode::E);
    // Nothing was stored for Use. It held E by default, so Jump's stored E goes through the usual
    // swap and Use ends up with Jump's Space.
    EXPECT_EQ(input().bindings().key(Action::Use), KeyCode::Space);
}

} // namespace
