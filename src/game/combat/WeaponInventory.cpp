/*
 * Keeps one gun's object active at a time. Awake, the number keys and SwitchWeapon all change
 * weapon through Select, which alone sets current and the active flags together.
 */
#include "game/combat/WeaponInventory.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

#include <array>

namespace {
// A key's position here is the weapon index it selects; a fifth weapon can be reached only through
// SwitchWeapon.
constexpr std::array kSlotKeys{KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4};
} // namespace

REFLECT_BEGIN(WeaponInventory, Behaviour) {
    t.Field("weapons", &WeaponInventory::weapons);
    t.Field("current", &WeaponInventory::current);
    t.Method("Select", &WeaponInventory::Select);
    t.Method("SwitchWeapon", &WeaponInventory::SwitchWeapon);
}

void WeaponInventory::Awake() {
    if (weapons.empty()) {
        return;
    }
    // An index outside the list falls back to the first weapon, as 5 does with three weapons.
    const int wanted = current >= 0 && current < static_cast<int>(weapons.size()) ? current : 0;
    current = -1; // so that Select shows the one wanted and hides the rest
    Select(wanted);
}

void WeaponInventory::Update() {
    for (std::size_t slot = 0; slot < kSlotKeys.size(); ++slot) {
        if (Input::GetKeyDown(kSlotKeys[slot])) {
            Select(static_cast<int>(slot));
        }
    }
}

void WeaponInventory::Select(int index) {
    if (index < 0 || index >= static_cast<int>(weapons.size()) || index == current) {
        return;
    }
    current = index;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        // Empty slots are skipped; selecting one hides every gun and makes CurrentGun return
        // nullptr.
        if (GunScript* gun = weapons[i].get()) {
            gun->gameObject()->SetActive(static_cast<int>(i) == index);
        }
    }
}

void WeaponInventory::SwitchWeapon() {
    if (!weapons.empty()) {
        // With three weapons, index 2 steps to 3 % 3 = 0.
        Select((current + 1) % static_cast<int>(weapons.size()));
    }
}

GunScript* WeaponInventory::CurrentGun() const {
    if (current < 0 || current >= static_cast<int>(weapons.size())) {
        return nullptr;
    }
    return weapons[static_cast<std::size_t>(current)].get();
}
