// The guns the guard carries under the weapon root: one shown at a time, picked with the keys
// 1, 2, ... or stepped through by the switch button.
#pragma once

#include "game/combat/GunScript.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <vector>

class WeaponInventory : public Behaviour {
    REFLECT_COMPONENT(WeaponInventory)
public:
    std::vector<Ref<GunScript>> weapons; // key 1 takes the first
    std::int32_t current = 0;

    void Awake() override;
    void Update() override;

    // Shows weapon `index` and hides the others; an index out of range changes nothing.
    void Select(int index);
    // The switch button: the next weapon, after the last the first.
    void SwitchWeapon();
    GunScript* CurrentGun() const;
};
