// A UI button: calls onClick when pressed and released on it, and tints its graphic.
#pragma once

#include "platform/core/ActionEvent.h"
#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/ui/Image.h"

#include <glm/glm.hpp>

// A click is a pointer going down and up on the button (or a script's click). While a
// pointer is down on it the target graphic (the Image on the same object unless set) takes the
// pressed tint; a button that is not interactable ignores clicks and shows the disabled tint.
class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
    REFLECT_COMPONENT(Button)
public:
    ActionEvent onClick;
    bool interactable = true;
    Ref<Image> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool isPressed() const { return pressCount_ > 0; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

    void Awake() override;
    void OnDisable() override;
    // Follows changes of `interactable` made by game code or scripts.
    void LateUpdate() override { ApplyTint(); }

private:
    void ApplyTint();

    int pressCount_ = 0; // pointers down on it (two fingers may press one button)
};
