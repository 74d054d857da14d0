// The projectile of a shot: it deals no damage, it only leaves an impact effect chosen by the
// material it meets, and it is gone at the end of the frame it hits or 0.1 s after it appeared.
#pragma once

#include "game/combat/ObjectHealth.h"
#include "platform/core/Component.h"
#include "platform/data/Prefab.h"
#include "platform/physics/Physics.h"

#include <cstdint>

class BulletScript : public Behaviour {
    REFLECT_COMPONENT(BulletScript)
public:
    static constexpr float kLifetime = 0.1f; // seconds a projectile that hits nothing lasts

    float maxDistance = 1000000.0f;
    RaycastHit hit; // the impact ray's last hit
    AssetRef<Prefab> decalHitWall;
    AssetRef<Prefab> bloodEffect;
    AssetRef<Prefab> woodEffect;
    AssetRef<Prefab> BarrelEffect;
    AssetRef<Prefab> stoneEffect;
    AssetRef<Prefab> metalEffect;
    std::int32_t ignoreLayer = 0; // layer bits the impact ray passes through

    void Update() override;

    // One effect on the hit surface, facing out of it and parented to what was hit.
    void SpawnDecal(const RaycastHit& at, const AssetRef<Prefab>& effect);
    // The effect template for a material; empty for zombies, which bleed through their own.
    const AssetRef<Prefab>& EffectFor(MaterialType materialType) const;
};
