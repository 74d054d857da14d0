// ButtonGlowHighlighter: an on-screen element that pulses between two colours from each time it
// is shown until the player taps it, so the next thing to press catches the eye.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/ui/Image.h"

#include <glm/glm.hpp>

class ButtonGlowHighlighter : public Behaviour, public IPointerClickHandler {
    REFLECT_COMPONENT(ButtonGlowHighlighter)
public:
    Ref<Image> img; // the image on this object, taken when the component is made
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 highlightColor{1.0f, 1.0f, 0.5f, 1.0f};
    float glowSpeed = 1.5f; // radians per second
    bool isGlowing = false;
    Coroutine glowRoutine;

    void Awake() override;
    void OnEnable() override;
    void OnPointerClick(const PointerEventData& data) override;

private:
    void StartHighlight();
    void StopHighlight();
    Routine GlowEffect();
};
