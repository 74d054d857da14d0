/*
 * Keeps one label in step with the device the player uses: each LateUpdate asks TextFor for the
 * words and switches the label off when they are empty. Awake copies the label's scene text into
 * ownText_ first, because LateUpdate writes over it and the fallback key is read from that text.
 */
#include "game/menu/KeyHint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/UiNavigator.h"

REFLECT_BEGIN(KeyHint, Behaviour) {
    t.Field("label", &KeyHint::label);
}

std::string KeyHint::KeyText() const {
    const ButtonShortcut* shortcut = GetComponentInParent<ButtonShortcut>();
    if (shortcut == nullptr || shortcut->key == KeyCode::None) {
        return {};
    }
    return KeyLabel(BoundKeyFor(shortcut->key));
}

KeyCode KeyHint::HintedKey() const {
    const ButtonShortcut* shortcut = GetComponentInParent<ButtonShortcut>();
    if (shortcut != nullptr && shortcut->key != KeyCode::None) {
        return shortcut->key;
    }
    return KeyCodeFromName(ownText_);
}

// Climbs from this object through its parents, so a hint nested inside the focused button counts
// too. With no navigator or no focus the loop ends before its first step.
bool KeyHint::ButtonFocused() const {
    const UiNavigator* navigator = UiNavigator::Current();
    const GameObject* focused = navigator != nullptr ? navigator->focused() : nullptr;
    for (const GameObject* o = gameObject(); o != nullptr && focused != nullptr;
         o = o->parentObject()) {
        if (o == focused) {
            return true;
        }
    }
    return false;
}

std::string KeyHint::TextFor(InputDevice device) const {
    switch (device) {
    case InputDevice::Touch:
        return {};
    case InputDevice::KeyboardMouse: {
        std::string text = KeyText();
        if (!text.empty()) {
            return text;
        }
        // A label naming a key the game reads itself shows where the player put that key.
        const KeyCode own = KeyCodeFromName(ownText_);
        return own == KeyCode::None ? ownText_ : KeyLabel(BoundKeyFor(own));
    }
    case InputDevice::Pad: {
        // Looked up by the key as the shortcut or own text names it, not by the rebound key that
        // the keyboard case shows.
        const PadButton button = PadButtonForKey(HintedKey());
        if (button != PadButton::Count) {
            return std::string(PadGlyph(button));
        }
        return ButtonFocused() ? std::string(PadGlyph(PadButton::A)) : std::string();
    }
    }
    return {};
}

void KeyHint::Awake() {
    if (!label) {
        label = GetComponent<Text>();
    }
    if (label) {
        ownText_ = label->text;
    }
}

void KeyHint::LateUpdate() {
    if (!label) {
        return;
    }
    const std::string text = TextFor(Input::device());
    const bool shown = !text.empty();
    // The text is written only when it differs. While hidden, the label keeps its last words, so
    // ownText_ and not label->text holds the scene's text.
    if (shown && label->text != text) {
        label->text = text;
    }
    if (label->enabled() != shown) {
        label->setEnabled(shown);
    }
}
