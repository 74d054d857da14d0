#include "game/hud/AnimatedFill.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace {
// Health may be written below 0 and infection above 1; the bar draws only 0..1.
float Drawable(float fill) {
    return std::clamp(fill, 0.0f, 1.0f);
}
} // namespace

REFLECT_BEGIN(AnimatedFill, Behaviour) {
    t.Field("image", &AnimatedFill::image);
    t.Field("holdTime", &AnimatedFill::holdTime);
    t.Field("easeRate", &AnimatedFill::easeRate);
    t.Field("leastSpeed", &AnimatedFill::leastSpeed);
    t.Field("changeColor", &AnimatedFill::changeColor);
    t.Field("shown", &AnimatedFill::shown);
}

float AnimatedFill::Approach(float shown, float target, float dt, float easeRate,
                             float leastSpeed) {
    const float gap = target - shown;
    const float eased = std::abs(gap) * (1.0f - std::exp(-easeRate * dt));
    const float step = std::max(eased, leastSpeed * dt);
    if (step >= std::abs(gap)) {
        return target;
    }
    return shown + std::copysign(step, gap);
}

void AnimatedFill::Start() {
    if (image) {
        Settle(Drawable(image->fillAmount));
    }
}

void AnimatedFill::LateUpdate() {
    Image* bar = image.get();
    if (bar == nullptr) {
        return;
    }
    const float target = Drawable(bar->fillAmount);
    if (!bar->isActiveAndEnabled()) {
        Settle(target);
        return;
    }
    if (target != target_) {
        // A bar at rest holds before it moves; one already on its way (a meter that fills
        // while the beam rests on clothing) goes straight on from where the picture is.
        if (shown == target_) {
            held_ = 0.0f;
        }
        target_ = target;
    }
    if (shown == target_) {
        bar->StopMovingFill();
        return;
    }
    const float dt = Time::unscaledDeltaTime();
    if (held_ < holdTime) {
        held_ += dt;
    } else {
        shown = Approach(shown, target_, dt, easeRate, leastSpeed);
    }
    if (shown == target_) {
        bar->StopMovingFill();
    } else {
        bar->ShowMovingFill(shown, changeColor);
    }
}

void AnimatedFill::OnDisable() {
    if (image) {
        image->StopMovingFill();
    }
}

void AnimatedFill::Settle(float target) {
    shown = target_ = target;
    held_ = holdTime;
    image->StopMovingFill();
}
