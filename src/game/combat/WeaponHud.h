// The gun's part of the HUD: the ammunition counter, the reload and weapon-switch buttons shown
// while the weapon root is active, and the crosshair, drawn only while the level allows it.
#pragma once

#include "game/combat/WeaponInventory.h"
#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

class WeaponHud : public Behaviour {
    REFLECT_COMPONENT(WeaponHud)
public:
    Ref<Text> ammoText;
    Ref<Image> crosshair;
    Ref<GameObject> reloadButton;
    Ref<GameObject> switchButton;
    Ref<GameObject> meleeButton;
    // Found in the scene (inactive included) when not set.
    Ref<WeaponInventory> inventory;

    void Start() override;
    void LateUpdate() override;

    // The reload button.
    void Reload();
    // The weapon-switch button.
    void SwitchWeapon();
    void Melee();

    // "12 / 48": the magazine, then the reserve.
    static std::string AmmoLine(int inMagazine, int reserve);

private:
    GunScript* ShownGun() const;
    static void Show(const Ref<GameObject>& object, bool shown);
};
