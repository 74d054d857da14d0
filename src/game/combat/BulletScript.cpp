#include "game/combat/BulletScript.h"

#include "game/combat/PrefabPool.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/data/Objects.h"
#include "platform/physics/Collider.h"

namespace {
constexpr float kSurfaceOffset = 0.01f; // keeps the effect off the surface it marks
const AssetRef<Prefab> kNoEffect;
} // namespace

REFLECT_BEGIN(BulletScript, Behaviour) {
    t.Field("maxDistance", &BulletScript::maxDistance);
    t.Field("hit", &BulletScript::hit);
    t.Field("decalHitWall", &BulletScript::decalHitWall);
    t.Field("bloodEffect", &BulletScript::bloodEffect);
    t.Field("woodEffect", &BulletScript::woodEffect);
    t.Field("BarrelEffect", &BulletScript::BarrelEffect);
    t.Field("stoneEffect", &BulletScript::stoneEffect);
    t.Field("metalEffect", &BulletScript::metalEffect);
    t.Field("ignoreLayer", &BulletScript::ignoreLayer);
}

void BulletScript::Update() {
    const std::uint32_t layers = ~static_cast<std::uint32_t>(ignoreLayer);
    // Like the damage ray, the impact ray passes through trigger volumes.
    if (Physics::Raycast(transform()->position(), transform()->forward(), hit, maxDistance, layers,
                         QueryTriggerInteraction::Ignore)) {
        // The collider's own object: a child collider of a zombie leaves no mark of its own.
        if (const ObjectHealth* health = hit.collider->GetComponent<ObjectHealth>()) {
            const AssetRef<Prefab>& effect = EffectFor(health->materialType);
            if (effect) {
                SpawnDecal(hit, effect);
            }
        }
        PrefabPool::Despawn(gameObject());
    }
    // Renewed every frame; the earliest request wins, so a miss lives 0.1 s from its first
    // frame while casting again from wherever it has moved.
    PrefabPool::Despawn(gameObject(), kLifetime);
}

void BulletScript::SpawnDecal(const RaycastHit& at, const AssetRef<Prefab>& effect) {
    if (!effect || at.collider == nullptr) {
        return;
    }
    PrefabPool::Spawn(effect, at.point + at.normal * kSurfaceOffset,
                      Rotation::LookRotation(at.normal), at.collider->transform());
}

const AssetRef<Prefab>& BulletScript::EffectFor(MaterialType materialType) const {
    switch (materialType) {
    case MaterialType::Wood:
        return woodEffect;
    case MaterialType::Metal:
        return metalEffect;
    case MaterialType::Barrel:
        return BarrelEffect;
    case MaterialType::Skin:
        return bloodEffect;
    case MaterialType::Stone:
        return stoneEffect;
    case MaterialType::Wall:
        return decalHitWall;
    case MaterialType::Zombie:
        return kNoEffect;
    }
    return kNoEffect;
}
