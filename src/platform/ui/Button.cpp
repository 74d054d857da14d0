/*
 * Counts the pointers held on the button and picks the graphic's tint from that count and
 * interactable, at each press or release and again in LateUpdate; clicks bypass the count.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflection.h"

#include <algorithm>

REFLECT_BEGIN(Button, Behaviour) {
    t.Field("onClick", &Button::onClick);
    t.Field("interactable", &Button::interactable);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("normalColor", &Button::normalColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
}

void Button::Awake() {
    if (!targetGraphic) {
        targetGraphic = GetComponent<Image>();
    }
    ApplyTint();
}

void Button::OnDisable() {
    pressCount_ = 0;
    if (targetGraphic) {
        targetGraphic->setTint(glm::vec4(1.0f)); // a sleeping button leaves its graphic as authored
    }
}

void Button::OnPointerDown(const PointerEventData& /*data*/) {
    ++pressCount_;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& /*data*/) {
    // OnDisable zeroes the count, so a release arriving later would make it -1 and the next press
    // would only reach 0, showing no pressed tint.
    pressCount_ = std::max(0, pressCount_ - 1);
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData& /*data*/) {
    if (interactable) {
        onClick.Invoke();
    }
}

void Button::ApplyTint() {
    if (!targetGraphic) {
        return;
    }
    // Disabled wins over pressed, but presses are still counted, so a held button turned
    // interactable shows pressedColor.
    const glm::vec4 tint = !interactable ? disabledColor : isPressed() ? pressedColor : normalColor;
    targetGraphic->setTint(tint);
}
