/*
 * Resolves a shot as one ray: Fire finds the first solid body, looks for a health on it, takes the
 * amount from DamageFor and keeps the outcome for lastHit and lastHitDistance. Both are reset at
 * the start of Fire, so they describe the latest call only.
 */
#include "game/combat/ShotDamage.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"

#include <string>

ObjectHealth* ShotDamage::Fire(const Transform& bulletSpawn, const WeaponDamageTable* table,
                               WeaponType weaponType, std::string_view weaponName) {
    RaycastHit hit;
    lastHitDistance_ = 0.0f;
    lastHit_ = ShotHit{};
    // A trigger volume is a place, not a body: the shot goes through it to what stands behind.
    if (!Physics::Raycast(bulletSpawn.position(), bulletSpawn.forward(), hit, Physics::kInfinity,
                          Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore)) {
        return nullptr;
    }
    // Stored before the health check, so a body without health still gives a distance while
    // lastHit stays empty.
    lastHitDistance_ = hit.distance;
    ObjectHealth* health = HealthOfHitBody(hit);
    if (health == nullptr) {
        return nullptr;
    }
    // Read before TakeDamage, so a further hit on a body already at 0 does not count as a kill.
    const bool wasAlive = health->currentHealth > 0;
    health->TakeDamage(DamageFor(table, weaponType, health->materialType, weaponName));
    lastHit_ = ShotHit{health, hit.point, hit.normal, bulletSpawn.forward(),
                       wasAlive && health->currentHealth <= 0};
    return health;
}

std::int32_t ShotDamage::DamageFor(const WeaponDamageTable* table, WeaponType weaponType,
                                   MaterialType materialType, std::string_view weaponName) {
    if (table == nullptr && !warnedNoTable_) {
        warnedNoTable_ = true;
        Debug::LogWarning("⚠️ " + std::string(weaponName) +
                          " has no damageTable: every hit deals " +
                          std::to_string(WeaponDamageTable::kFallbackDamage));
    }
    const std::int32_t damage = table != nullptr ? table->GetDamage(weaponType, materialType) : 0;
    // A stored 0 counts as no entry: Auto on Wood deals 3, Auto on Zombie finds nothing and deals
    // 10.
    return damage == 0 ? WeaponDamageTable::kFallbackDamage : damage;
}

ObjectHealth* ShotDamage::HealthOfHitBody(const RaycastHit& hit) {
    if (hit.transform == nullptr) {
        return nullptr;
    }
    return hit.transform->gameObject()->GetComponent<ObjectHealth>();
}
