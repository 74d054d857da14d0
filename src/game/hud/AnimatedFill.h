// Moves what a bar shows toward the fill its rules wrote, so that a change is seen to happen.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Image.h"

#include <glm/glm.hpp>

// The image's fillAmount keeps the value written, exactly and at once; only the picture moves.
// A new value holds the old picture for a moment, the stretch that changed lit in the change
// colour, then the bar runs to the new value, quickly at first and slowing as it arrives. A bar
// that is not on screen shows its value at once: a person's read-outs are reset while hidden,
// and the next person's must not be seen moving from the last one's.
class AnimatedFill : public Behaviour {
    REFLECT_COMPONENT(AnimatedFill)
public:
    Ref<Image> image;
    float holdTime = 0.25f;  // seconds the old value stays before the bar moves
    float easeRate = 4.0f;   // per second: the share of the remaining way covered
    float leastSpeed = 0.2f; // fill per second, so the last stretch does not crawl
    glm::vec4 changeColor{1.0f, 1.0f, 1.0f, 0.85f};
    float shown = 0.0f; // the fraction drawn in the bar's colour

    // The shown fraction `dt` seconds later on its way to `target`; never past it.
    static float Approach(float shown, float target, float dt, float easeRate, float leastSpeed);

    void Start() override;
    // Late, after the frame's rules have written the fill.
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Settle(float target);

    float target_ = 0.0f;
    float held_ = 0.0f;
};
