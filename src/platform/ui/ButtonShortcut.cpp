#include "platform/ui/ButtonShortcut.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

REFLECT_BEGIN(ButtonShortcut, Behaviour) {
    t.Field("key", &ButtonShortcut::key);
}

void ButtonShortcut::Update() {
    if (key == KeyCode::None || !Input::GetKeyDown(key)) {
        return;
    }
    Button* button = GetComponent<Button>();
    if (button != nullptr && button->interactable) {
        button->onClick.Invoke();
    }
}
