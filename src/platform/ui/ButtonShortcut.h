// Presses an on-screen button from the keyboard, so that a desktop player reaches it with one
// key as a touch player taps it: only while the button is shown, can be pressed and a pointer
// could reach it (nothing covers its middle). A shortcut on Escape is a back button's: it
// answers a pad's B too (the "Cancel" button) and takes the press, so nothing else answers it
// as well.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"

class Scene;

class ButtonShortcut : public Behaviour {
    REFLECT_COMPONENT(ButtonShortcut)
public:
    // An action's default key names that action: the shortcut follows the player's binding.
    KeyCode key = KeyCode::None;

    void Update() override;

    // Whether a back button (a shortcut on Escape) is shown and can be pressed in `scene`.
    static bool BackShortcutShown(const Scene& scene);

private:
    bool CanPress() const;
};
