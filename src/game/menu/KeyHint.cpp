#include "game/menu/KeyHint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/ButtonShortcut.h"

REFLECT_BEGIN(KeyHint, Behaviour) {
    t.Field("label", &KeyHint::label);
}

std::string KeyHint::KeyText() const {
    const ButtonShortcut* shortcut = GetComponentInParent<ButtonShortcut>();
    if (shortcut == nullptr || shortcut->key == KeyCode::None) {
        return {};
    }
    switch (shortcut->key) {
    case KeyCode::Escape:
        return "Esc";
    case KeyCode::Return:
        return "Enter";
    default:
        return std::string(KeyCodeName(shortcut->key));
    }
}

void KeyHint::Awake() {
    if (!label) {
        label = GetComponent<Text>();
    }
}

void KeyHint::LateUpdate() {
    if (!label) {
        return;
    }
    if (const std::string text = KeyText(); !text.empty() && label->text != text) {
        label->text = text;
    }
    const bool shown = !Input::touchInUse();
    if (label->enabled() != shown) {
        label->setEnabled(shown);
    }
}
