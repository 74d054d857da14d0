#include "platform/ui/ButtonShortcut.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

REFLECT_BEGIN(ButtonShortcut, Behaviour) {
    t.Field("key", &ButtonShortcut::key);
}

void ButtonShortcut::Update() {
    // Escape is the back key, and a pad's B goes back as well: both press "Cancel".
    const bool pressed = key == KeyCode::Escape ? Input::GetButtonDown("Cancel")
                                                : key != KeyCode::None && Input::GetKeyDown(key);
    if (!pressed) {
        return;
    }
    Button* button = GetComponent<Button>();
    if (button != nullptr && button->interactable) {
        button->onClick.Invoke();
    }
}
