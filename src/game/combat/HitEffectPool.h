// The flesh impact of a shot that hits a zombie: a spray of blood at the wound and a wet splat,
// from a few effect copies made when the level starts and reused in turn, so a fight makes no
// objects and asks the heap for nothing.
#pragma once

#include "game/combat/ShotHitEvent.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/data/Prefab.h"
#include "platform/render/ParticleSystem.h"

#include <cstdint>
#include <vector>

class HitEffectPool : public Behaviour, public ShotHitListener {
    REFLECT_COMPONENT(HitEffectPool)
public:
    // One impact: a ParticleSystem (not playing on awake) and, optionally, an AudioSource.
    AssetRef<Prefab> effect;
    // More than a held rifle fires in the spray's lifetime, so a copy is never taken back
    // while its blood is still in the air.
    std::int32_t poolSize = 8;
    // How far out of the surface the spray starts, so that it is not inside the body.
    float surfaceOffset = 0.03f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnShotHit(const ShotHit& hit) override;

    int pooledCount() const { return pooled_; }
    // Impacts shown since the level started.
    int playedCount() const { return played_; }
    // The copy the next impact takes.
    int nextCopy() const { return next_; }

private:
    struct Copy {
        Ref<Transform> root;
        Ref<ParticleSystem> spray;
        Ref<AudioSource> sound;
    };
    void Make();
    void Play(Copy& copy, const ShotHit& hit);

    std::vector<Copy> copies_;
    std::int32_t pooled_ = 0;
    std::int32_t next_ = 0;
    std::int32_t played_ = 0;
};
