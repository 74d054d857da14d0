// The small hint beside an on-screen button: the key the player bound to the button's shortcut
// while the game is played with keys and mouse, the pad button bound to it while it is played
// with a pad, and nothing while it is played by touch, where the button itself is pressed.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

#include <string>

class KeyHint : public Behaviour {
    REFLECT_COMPONENT(KeyHint)
public:
    Ref<Text> label; // the one on this object when not set

    // What the hint says for the shortcut of the button above it; empty when it has none (the
    // label keeps its own text: a key that the game reads itself, like P or E).
    std::string KeyText() const;
    // What the hint says for `device`; empty: the hint is not shown. With a pad, a button whose
    // key has no pad button of its own is pressed with A once the pad's focus is on it, so "A"
    // shows there and nowhere else.
    std::string TextFor(InputDevice device) const;

    void Awake() override;
    void LateUpdate() override;

private:
    // The key the hint stands for: the shortcut's, else the one its own text names.
    KeyCode HintedKey() const;
    bool ButtonFocused() const;

    std::string ownText_; // the label's text from scene data
};
