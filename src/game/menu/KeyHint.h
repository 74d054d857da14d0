// The small key letter beside an on-screen button: names the key of the button's shortcut, and is
// hidden once the game is played by touch, where there is no keyboard to press.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <string>

class KeyHint : public Behaviour {
    REFLECT_COMPONENT(KeyHint)
public:
    Ref<Text> label; // the one on this object when not set

    // What the hint says for the shortcut of the button above it; empty when it has none (the
    // label keeps its own text: a key that the game reads itself, like P or E).
    std::string KeyText() const;

    void Awake() override;
    void LateUpdate() override;
};
