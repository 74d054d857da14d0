// The crosshair's answer to a shot that hits a zombie: white ticks round the crosshair for a
// hit, a red cross and the kill sound for the hit that kills. Each shows for a moment, fading.
#pragma once

#include "game/combat/ShotHitEvent.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/ui/Image.h"

class HitMarker : public Behaviour, public ShotHitListener {
    REFLECT_COMPONENT(HitMarker)
public:
    Ref<Image> hitMark;
    Ref<Image> killMark;
    Ref<AudioSource> killSound;
    float hitShowTime = 0.2f; // seconds, real time: a pause or the slow motion does not hold it
    float killShowTime = 0.3f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnShotHit(const ShotHit& hit) override;

    float hitTimeLeft() const { return hitLeft_; }
    float killTimeLeft() const { return killLeft_; }

private:
    static void Show(Image* mark, float left, float showTime, float authoredAlpha);

    float hitLeft_ = 0.0f;
    float killLeft_ = 0.0f;
    float hitAlpha_ = 1.0f; // the marks' alpha as authored: the fade runs from there
    float killAlpha_ = 1.0f;
};
