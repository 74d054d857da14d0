/*
 * Polls one key in Update and invokes the onClick of the Button on the same object directly,
 * without pointer events, so the press count and pressed tint stay untouched.
 */
#include "platform/ui/ButtonShortcut.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

REFLECT_BEGIN(ButtonShortcut, Behaviour) {
    t.Field("key", &ButtonShortcut::key);
}

namespace {
const std::string kCancel = "Cancel";
} // namespace

bool ButtonShortcut::CanPress() const {
    const Button* button = GetComponent<Button>();
    return button != nullptr && button->interactable;
}

void ButtonShortcut::Update() {
    if (key == KeyCode::None || !CanPress()) {
        return;
    }
    // Reached only once CanPress holds, so a button that cannot be pressed does not take the
    // Cancel press from others.
    const bool pressed =
        key == KeyCode::Escape ? Input::TakeButtonDown(kCancel) : Input::GetKeyDown(key);
    if (pressed) {
        GetComponent<Button>()->onClick.Invoke();
    }
}

bool ButtonShortcut::BackShortcutShown(const Scene& scene) {
    for (const ButtonShortcut* shortcut : scene.FindObjectsOfType<ButtonShortcut>()) {
        // CanPress looks only at the Button, so the shortcut's own state is tested here.
        if (shortcut->key == KeyCode::Escape && shortcut->isActiveAndEnabled() &&
            shortcut->CanPress()) {
            return true;
        }
    }
    return false;
}
