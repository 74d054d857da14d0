/*
 * Shows a blood spray and splat for each zombie hit by cycling through a fixed ring of effect
 * copies. Start builds the copies under this object, and while the component is enabled it listens
 * to ShotHitEvent, whose hits arrive in OnShotHit. That takes the copy at next_, has Play move and
 * restart it, and steps next_ on; hits that come before the copies exist are dropped.
 */
#include "game/combat/HitEffectPool.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/data/Objects.h"

#include <algorithm>

REFLECT_BEGIN(HitEffectPool, Behaviour) {
    t.Field("effect", &HitEffectPool::effect);
    t.Field("poolSize", &HitEffectPool::poolSize);
    t.Field("surfaceOffset", &HitEffectPool::surfaceOffset);
    t.Field("pooled", &HitEffectPool::pooled_);
    t.Field("played", &HitEffectPool::played_);
    t.Field("next", &HitEffectPool::next_);
}

void HitEffectPool::OnEnable() {
    ShotHitEvent::Add(this);
}

void HitEffectPool::OnDisable() {
    ShotHitEvent::Remove(this);
}

void HitEffectPool::Start() {
    Make();
}

void HitEffectPool::Make() {
    if (!effect || !copies_.empty()) {
        return;
    }
    // A negative poolSize would become a huge size in the cast, hence the floor of 0.
    copies_.reserve(static_cast<std::size_t>(std::max(poolSize, 0)));
    for (std::int32_t i = 0; i < poolSize; ++i) {
        GameObject* made = Instantiate(effect, transform());
        if (made == nullptr) {
            // Keeps the copies made so far: OnShotHit wraps at copies_.size(), not poolSize, so a
            // shorter ring still works.
            return;
        }
        Copy copy{made->transform(), made->GetComponentInChildren<ParticleSystem>(),
                  made->GetComponentInChildren<AudioSource>()};
        // Played once and cleared now, so that the spray's room for its particles is taken
        // here and not at the first hit.
        if (ParticleSystem* spray = copy.spray.get()) {
            spray->Play();
            spray->Stop();
            spray->Clear();
        }
        copies_.push_back(copy);
        pooled_ = static_cast<std::int32_t>(copies_.size());
    }
}

void HitEffectPool::OnShotHit(const ShotHit& hit) {
    if (!hit.HitZombie() || copies_.empty()) {
        return;
    }
    // next_ is a reflected field, so it may start out of range: with 8 copies, 10 becomes 2.
    next_ = next_ % static_cast<std::int32_t>(copies_.size());
    Play(copies_[static_cast<std::size_t>(next_)], hit);
    next_ = (next_ + 1) % static_cast<std::int32_t>(copies_.size());
    ++played_;
}

void HitEffectPool::Play(Copy& copy, const ShotHit& hit) {
    if (Transform* root = copy.root.get()) {
        // The spray leaves the wound back toward the shooter, along the surface's normal.
        const glm::vec3 out = glm::dot(hit.normal, hit.normal) > 0.0f ? hit.normal : -hit.direction;
        root->setPosition(hit.point + out * surfaceOffset);
        root->setRotation(Rotation::LookRotation(out, {0.0f, 1.0f, 0.0f}));
    }
    if (ParticleSystem* spray = copy.spray.get()) {
        // A reused copy may still be playing, so it is stopped and emptied before it starts
        // afresh.
        spray->Stop();
        spray->Clear();
        spray->Play();
    }
    if (AudioSource* sound = copy.sound.get()) {
        sound->Stop();
        sound->Play();
    }
}
