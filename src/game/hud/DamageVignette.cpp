/*
 * Draws a screen tint that flashes when the health bar falls and pulses while health is low. Each
 * Update advances two clocks, lets WatchBar compare the bar's fill with the last one and restart
 * them, then turns them into one alpha for Draw. Health is read only from the bar's fillAmount,
 * and the bar is recoloured when it crosses the low mark.
 */
#include "game/hud/DamageVignette.h"

#include "game/level/GameManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

REFLECT_BEGIN(DamageVignette, Behaviour) {
    t.Field("vignette", &DamageVignette::vignette);
    t.Field("healthBar", &DamageVignette::healthBar);
    t.Field("pulseAlpha", &DamageVignette::pulseAlpha);
    t.Field("pulseTime", &DamageVignette::pulseTime);
    t.Field("lowHealth", &DamageVignette::lowHealth);
    t.Field("lowAlphaMin", &DamageVignette::lowAlphaMin);
    t.Field("lowAlphaMax", &DamageVignette::lowAlphaMax);
    t.Field("lowPulseRate", &DamageVignette::lowPulseRate);
    t.Field("lowHealthColor", &DamageVignette::lowHealthColor);
    t.Field("alpha", &DamageVignette::alpha_);
    t.Field("isLowHealth", &DamageVignette::low_);
}

void DamageVignette::Start() {
    if (!healthBar) {
        if (const GameManager* level = GameManager::Instance.get()) {
            healthBar = level->playerHealth;
        }
    }
    // The original colours are taken before the first Update, since WatchBar and Draw overwrite
    // them on the images.
    if (healthBar) {
        barColour_ = healthBar->color;
    }
    if (vignette) {
        tint_ = vignette->color;
    }
    Draw();
}

float DamageVignette::PulseAlphaAt(float since) const {
    if (pulseTime <= 0.0f || since < 0.0f || since >= pulseTime) {
        return 0.0f;
    }
    // Squaring makes the fade quick at first: halfway through pulseTime, left is 0.5 and a quarter
    // of pulseAlpha remains.
    const float left = 1.0f - since / pulseTime;
    return pulseAlpha * left * left; // a hard hit of red that drains away
}

float DamageVignette::LowAlphaAt(float clock) const {
    // Runs from 0 up to 1 and back, lowPulseRate times a second, so clock 0 gives lowAlphaMin.
    const float beat =
        0.5f * (1.0f - std::cos(2.0f * std::numbers::pi_v<float> * lowPulseRate * clock));
    return lowAlphaMin + (lowAlphaMax - lowAlphaMin) * beat;
}

void DamageVignette::Update() {
    const float dt = Time::unscaledDeltaTime();
    sinceBlow_ += dt;
    clock_ += dt;
    // Must come before the alpha is worked out, so that a blow shows at full strength in the frame
    // it is noticed.
    WatchBar();
    alpha_ = std::max(PulseAlphaAt(sinceBlow_), low_ ? LowAlphaAt(clock_) : 0.0f);
    Draw();
}

void DamageVignette::WatchBar() {
    const Image* bar = healthBar.get();
    if (bar == nullptr) {
        return;
    }
    const float fill = bar->fillAmount;
    // A negative lastFill_ means no earlier reading to compare with, so it cannot count as a blow.
    if (lastFill_ >= 0.0f && fill < lastFill_) {
        sinceBlow_ = 0.0f;
    }
    lastFill_ = fill;
    const bool low = fill < lowHealth;
    if (low != low_) {
        low_ = low;
        // Restarts the pulse at its faintest point on entering low health.
        clock_ = 0.0f;
        ShowBarColour(low);
    }
}

void DamageVignette::ShowBarColour(bool low) {
    if (Image* bar = healthBar.get()) {
        bar->color = low ? lowHealthColor : barColour_;
    }
}

// Not drawn at all while clear, so an idle vignette costs nothing and covers nothing.
void DamageVignette::Draw() {
    Image* picture = vignette.get();
    if (picture == nullptr) {
        return;
    }
    const bool shown = alpha_ > 0.0f;
    if (picture->enabled() != shown) {
        picture->setEnabled(shown);
    }
    // Scales the picture's own alpha: 0.8 at alpha_ 0.5 draws 0.4.
    picture->color = {tint_.r, tint_.g, tint_.b, tint_.a * alpha_};
}
