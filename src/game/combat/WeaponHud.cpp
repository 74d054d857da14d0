/*
 * Redraws the weapon read-outs every frame from the inventory's current gun and passes button
 * presses on to it. ShownGun is the single test of whether there is a gun to show, and LateUpdate,
 * Reload and Melee all go through it. Nothing about the gun is cached between frames, so a weapon
 * switch needs no notice here.
 */
#include "game/combat/WeaponHud.h"

#include "game/level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

REFLECT_BEGIN(WeaponHud, Behaviour) {
    t.Field("ammoText", &WeaponHud::ammoText);
    t.Field("crosshair", &WeaponHud::crosshair);
    t.Field("reloadButton", &WeaponHud::reloadButton);
    t.Field("switchButton", &WeaponHud::switchButton);
    t.Field("meleeButton", &WeaponHud::meleeButton);
    t.Field("inventory", &WeaponHud::inventory);
    t.Method("Reload", &WeaponHud::Reload);
    t.Method("SwitchWeapon", &WeaponHud::SwitchWeapon);
    t.Method("Melee", &WeaponHud::Melee);
}

std::string WeaponHud::AmmoLine(int inMagazine, int reserve) {
    return std::to_string(inMagazine) + " / " + std::to_string(reserve);
}

void WeaponHud::Start() {
    if (!inventory) {
        inventory = SceneManager::GetActiveScene().FindObjectOfType<WeaponInventory>(true);
    }
}

// Returns nullptr when there is no inventory, when the weapon root is inactive, or when the
// selected slot is empty or its gun inactive, so callers need only one null check.
GunScript* WeaponHud::ShownGun() const {
    const WeaponInventory* weapons = inventory.get();
    if (weapons == nullptr || !weapons->gameObject()->activeInHierarchy()) {
        return nullptr;
    }
    GunScript* gun = weapons->CurrentGun();
    return gun != nullptr && gun->gameObject()->activeInHierarchy() ? gun : nullptr;
}

void WeaponHud::Show(const Ref<GameObject>& object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

// Late, so the counter and the crosshair show what the gun did this frame.
void WeaponHud::LateUpdate() {
    GunScript* gun = ShownGun();
    Show(reloadButton, gun != nullptr);
    Show(switchButton, gun != nullptr);
    Show(meleeButton, gun != nullptr);
    if (ammoText) {
        // Switches the text's whole object, whereas the crosshair below only has its component
        // enabled or disabled.
        if (ammoText->gameObject()->activeSelf() != (gun != nullptr)) {
            ammoText->gameObject()->SetActive(gun != nullptr);
        }
        if (gun != nullptr) {
            const std::string line = AmmoLine(gun->bulletsInMagazine, gun->reserveAmmo);
            // The line is built each frame but assigned only when it differs, so an unchanged
            // count leaves the text untouched.
            if (ammoText->text != line) {
                ammoText->text = line;
            }
        }
    }
    if (crosshair) {
        const GameManager* level = GameManager::Instance.get();
        // With no GameManager in the scene the crosshair stays hidden.
        const bool drawn = gun != nullptr && level != nullptr && level->showCrosshair;
        crosshair->setEnabled(drawn);
        if (drawn) {
            crosshair->color = gun->crosshairColor;
        }
    }
}

void WeaponHud::Reload() {
    if (GunScript* gun = ShownGun()) {
        gun->Reload();
    }
}

void WeaponHud::Melee() {
    if (GunScript* gun = ShownGun()) {
        gun->Melee();
    }
}

// Goes straight to the inventory instead of through ShownGun, so an empty selected slot can still
// be stepped past.
void WeaponHud::SwitchWeapon() {
    if (inventory) {
        inventory->SwitchWeapon();
    }
}
