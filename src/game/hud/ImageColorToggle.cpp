/*
 * Pulses an image between two colours from each enabling until the element is clicked. OnEnable
 * starts the GlowEffect coroutine, which recolours the image once a frame while isGlowing holds; a
 * click stops it and puts normalColor back.
 */
#include "game/hud/ImageColorToggle.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

REFLECT_BEGIN(ButtonGlowHighlighter, Behaviour) {
    t.Field("img", &ButtonGlowHighlighter::img);
    t.Field("normalColor", &ButtonGlowHighlighter::normalColor);
    t.Field("highlightColor", &ButtonGlowHighlighter::highlightColor);
    t.Field("glowSpeed", &ButtonGlowHighlighter::glowSpeed);
    t.Field("isGlowing", &ButtonGlowHighlighter::isGlowing);
    t.Field("glowRoutine", &ButtonGlowHighlighter::glowRoutine);
}

void ButtonGlowHighlighter::Awake() {
    img = GetComponent<Image>();
    if (!img) {
        Debug::LogError("ButtonGlowHighlighter: no Image component on '" + gameObject()->path() +
                        "'; it cannot glow");
    }
}

void ButtonGlowHighlighter::OnEnable() {
    StartHighlight();
}

void ButtonGlowHighlighter::OnPointerClick(const PointerEventData&) {
    StopHighlight();
}

void ButtonGlowHighlighter::StartHighlight() {
    if (glowRoutine) {
        StopCoroutine(glowRoutine);
    }
    // Set before the routine starts, since its loop tests the flag first.
    isGlowing = true;
    glowRoutine = StartCoroutine(GlowEffect());
}

void ButtonGlowHighlighter::StopHighlight() {
    isGlowing = false;
    if (glowRoutine) {
        StopCoroutine(glowRoutine);
        glowRoutine = Coroutine();
    }
    if (img) {
        img->color = normalColor;
    }
}

Routine ButtonGlowHighlighter::GlowEffect() {
    float t = 0.0f;
    while (isGlowing) {
        t += Time::deltaTime() * glowSpeed;
        // Sine's range of -1 to 1 becomes a blend of 0 to 1. At t = 0 the blend is 0.5, so a pulse
        // begins about halfway between the colours; at 1.5 radians a second a full cycle takes
        // about 4.2 seconds.
        const float f = std::clamp((std::sin(t) + 1.0f) * 0.5f, 0.0f, 1.0f);
        if (img) {
            img->color = normalColor + (highlightColor - normalColor) * f;
        }
        co_await NextFrame{};
    }
}
