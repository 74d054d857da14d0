// The guard's pain on screen: a red vignette that pulses when a blow lands (the health bar's
// fill drops), and at low health a faint pulse that stays and a red bar. It watches the bar;
// it takes nothing off it.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Image.h"

#include <glm/glm.hpp>

class DamageVignette : public Behaviour {
    REFLECT_COMPONENT(DamageVignette)
public:
    // A full-screen picture that lets presses through; its colour's alpha is what pulses.
    Ref<Image> vignette;
    // The guard's health bar; the level's playerHealth when not set.
    Ref<Image> healthBar;
    float pulseAlpha = 0.55f; // the vignette's alpha the moment a blow lands
    float pulseTime = 0.6f;   // seconds, real time, for it to fade from there
    // Below this share of the bar the guard is badly hurt.
    float lowHealth = 0.3f;
    float lowAlphaMin = 0.12f; // the low-health pulse swings between these alphas
    float lowAlphaMax = 0.28f;
    float lowPulseRate = 1.2f; // pulses a second, like a heartbeat under strain
    glm::vec4 lowHealthColor{0.92f, 0.2f, 0.22f, 1.0f};

    void Start() override;
    void Update() override;

    // The vignette's alpha now, 0 when it is not drawn.
    float alpha() const { return alpha_; }
    bool isLowHealth() const { return low_; }
    // The alpha of a pulse `since` seconds after a blow, and of the low-health beat at `clock`.
    float PulseAlphaAt(float since) const;
    float LowAlphaAt(float clock) const;

private:
    void WatchBar();
    void ShowBarColour(bool low);
    void Draw();

    float lastFill_ = -1.0f;
    float sinceBlow_ = 1e9f;
    float clock_ = 0.0f;
    float alpha_ = 0.0f;
    bool low_ = false;
    glm::vec4 barColour_{1.0f}; // the bar's colour as authored, given back when health returns
    glm::vec4 tint_{1.0f};      // the vignette's colour as authored
};
