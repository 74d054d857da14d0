#include "platform/ui/ButtonShortcut.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"

REFLECT_BEGIN(ButtonShortcut, Behaviour) {
    t.Field("key", &ButtonShortcut::key);
}

namespace {
const std::string kCancel = "Cancel";
} // namespace

// A key needs no pointer, but it presses only what a tap could: a button behind a modal card
// is out of reach for both.
bool ButtonShortcut::CanPress() const {
    const Button* button = GetComponent<Button>();
    return button != nullptr && button->interactable &&
           UiEventSystem::Reach(*gameObject()).reached();
}

void ButtonShortcut::Update() {
    if (key == KeyCode::None) {
        return;
    }
    // The key first: whether the button can be reached costs a walk over the canvases.
    const bool keyWentDown =
        key == KeyCode::Escape ? Input::GetButtonDown(kCancel) : Input::GetKeyDown(key);
    if (!keyWentDown || !CanPress()) {
        return;
    }
    if (key == KeyCode::Escape && !Input::TakeButtonDown(kCancel)) {
        return; // something else answered this Escape already
    }
    GetComponent<Button>()->onClick.Invoke();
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
