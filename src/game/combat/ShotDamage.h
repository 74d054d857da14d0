// The damage a weapon's shot does: one ray from the bullet spawn point, the table's damage for
// the weapon and the material, applied to the health of the body the ray meets. A weapon keeps
// one and runs it once per shot fired.
#pragma once

#include "game/combat/ObjectHealth.h"
#include "game/combat/ShotHitEvent.h"
#include "game/combat/WeaponDamageTable.h"
#include "platform/physics/Physics.h"

#include <cstdint>
#include <string_view>

class Transform;

class ShotDamage {
public:
    // Casts the shot's ray along the forward axis of `bulletSpawn` and hurts what it meets.
    // Returns the health that took the hit, or nullptr. A weapon without its table deals the
    // fallback damage and says so once; `weaponName` names it in that warning.
    ObjectHealth* Fire(const Transform& bulletSpawn, const WeaponDamageTable* table,
                       WeaponType weaponType, std::string_view weaponName);

    // The damage of one hit: the table's entry, or the fallback where the table has none.
    std::int32_t DamageFor(const WeaponDamageTable* table, WeaponType weaponType,
                           MaterialType materialType, std::string_view weaponName);

    // The health of the body a ray met: on the object of the collider's rigid body, or of the
    // collider itself when it has none; never on parents or children.
    static ObjectHealth* HealthOfHitBody(const RaycastHit& hit);
    // How far the last shot's ray went before it met something; 0 when it met nothing.
    float lastHitDistance() const { return lastHitDistance_; }
    // The last shot's hit on a health, for the effects that show it; its health is nullptr when
    // the shot hurt nothing.
    const ShotHit& lastHit() const { return lastHit_; }

private:
    bool warnedNoTable_ = false;
    float lastHitDistance_ = 0.0f;
    ShotHit lastHit_;
};
