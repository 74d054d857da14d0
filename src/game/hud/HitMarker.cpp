/*
 * Turns shot events into two crosshair marks that fade out. While enabled it listens to
 * ShotHitEvent; a zombie hit loads one of two countdowns, Update runs them down in real time, and
 * Show turns the time left into a mark's enabled flag and alpha. Start has to read the authored
 * alphas before its first Show, which overwrites them with zero.
 */
#include "game/hud/HitMarker.h"

#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

#include <algorithm>

REFLECT_BEGIN(HitMarker, Behaviour) {
    t.Field("hitMark", &HitMarker::hitMark);
    t.Field("killMark", &HitMarker::killMark);
    t.Field("killSound", &HitMarker::killSound);
    t.Field("hitShowTime", &HitMarker::hitShowTime);
    t.Field("killShowTime", &HitMarker::killShowTime);
    t.Field("hitTimeLeft", &HitMarker::hitLeft_);
    t.Field("killTimeLeft", &HitMarker::killLeft_);
}

void HitMarker::Start() {
    if (hitMark) {
        hitAlpha_ = hitMark->color.a;
    }
    if (killMark) {
        killAlpha_ = killMark->color.a;
    }
    Show(hitMark.get(), 0.0f, hitShowTime, hitAlpha_);
    Show(killMark.get(), 0.0f, killShowTime, killAlpha_);
}

void HitMarker::OnEnable() {
    ShotHitEvent::Add(this);
}

void HitMarker::OnDisable() {
    ShotHitEvent::Remove(this);
    hitLeft_ = 0.0f;
    killLeft_ = 0.0f;
    Show(hitMark.get(), 0.0f, hitShowTime, hitAlpha_);
    Show(killMark.get(), 0.0f, killShowTime, killAlpha_);
}

void HitMarker::OnShotHit(const ShotHit& hit) {
    if (!hit.HitZombie()) {
        return;
    }
    if (hit.killed) {
        // The kill's cross replaces the ticks: one mark says one thing.
        killLeft_ = killShowTime;
        hitLeft_ = 0.0f;
        if (killSound) {
            killSound->Play();
        }
    } else {
        hitLeft_ = hitShowTime;
    }
    Show(hitMark.get(), hitLeft_, hitShowTime, hitAlpha_);
    Show(killMark.get(), killLeft_, killShowTime, killAlpha_);
}

void HitMarker::Update() {
    // The frame that brought the countdowns to zero has already switched the marks off, so nothing
    // is left to write.
    if (hitLeft_ <= 0.0f && killLeft_ <= 0.0f) {
        return;
    }
    const float dt = Time::unscaledDeltaTime();
    hitLeft_ = std::max(0.0f, hitLeft_ - dt);
    killLeft_ = std::max(0.0f, killLeft_ - dt);
    Show(hitMark.get(), hitLeft_, hitShowTime, hitAlpha_);
    Show(killMark.get(), killLeft_, killShowTime, killAlpha_);
}

// Full for the first half of its time, then fading out; off (not drawn at all) once gone.
void HitMarker::Show(Image* mark, float left, float showTime, float authoredAlpha) {
    if (mark == nullptr) {
        return;
    }
    const bool shown = left > 0.0f;
    if (mark->enabled() != shown) {
        mark->setEnabled(shown);
    }
    // With a show time of 0.3 the half is 0.15: 0.2 seconds left clamps to the full alpha, 0.075
    // left gives half of it. The floor keeps a show time of zero from dividing by zero.
    const float half = std::max(showTime * 0.5f, 1e-4f);
    mark->color.a = authoredAlpha * std::clamp(left / half, 0.0f, 1.0f);
}
