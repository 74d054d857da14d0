// A gun of the first-person weapon kit: magazine and reserve, a cool-down from its rate of fire,
// single or held fire on "Fire1", the reload routine, muzzle flashes, recoil, and the
// crosshair's colour. Every shot runs the game's damage step once.
#pragma once

#include "game/combat/ShotDamage.h"
#include "game/combat/WeaponDamageTable.h"
#include "game/combat/WeaponKitMovement.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/data/Prefab.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <vector>

// How "Fire1" fires: once per press, or every frame while held.
enum class FireStyle : std::int32_t { Semi = 0, Auto = 1 };
template <> struct EnumNames<FireStyle> { static std::vector<std::pair<std::string, int>> Get(); };

class GunScript : public Behaviour {
    REFLECT_COMPONENT(GunScript)
public:
    // The name by which the reload routine is started.
    static constexpr const char* kReloadRoutine = "Reload_Animation";
    // Only the first this many muzzle flashes are ever picked.
    static constexpr int kFlashChoices = 5;

    Ref<WeaponDamageTable> damageTable;
    WeaponType currentWeaponType = WeaponType::Semi;
    FireStyle fireStyle = FireStyle::Semi;
    float shotsPerSecond = 5.0f;
    std::int32_t magazineSize = 12;
    std::int32_t bulletsInMagazine = 12;
    std::int32_t reserveAmmo = 48;
    float reloadTime = 1.2f;
    // The muzzle; found among the gun's descendants by the tag "BulletSpawn" when not set.
    Ref<Transform> bulletSpawn;
    AssetRef<Prefab> bulletPrefab; // the projectile, carrying BulletScript
    std::vector<AssetRef<Prefab>> muzzleFlashes;
    float muzzleFlashTime = 0.05f;
    // A streak along the shot's path, stretched to where its ray met something (or to
    // tracerLength), shown for tracerTime: the projectile itself lives only one frame.
    AssetRef<Prefab> tracerPrefab;
    float tracerTime = 0.04f;
    float tracerLength = 60.0f;
    Ref<AudioSource> shotSound;
    Ref<AudioSource> reloadSound;
    // Found on the gun's parents when not set; without one the gun never counts as running.
    Ref<WeaponKitMovement> playerMovement;
    // The view that recoil kicks; the main camera among the gun's parents when not set.
    Ref<Transform> recoilView;
    float recoilKick = 1.5f;     // degrees of upward kick per shot
    float maxRecoil = 6.0f;      // degrees the kicks add up to at most
    float recoilRecovery = 10.f; // the kick falls by this share of itself per second
    float meleeTime = 0.45f;     // one swing: the gun thrusts forward and comes back
    float meleeReach = 0.25f;    // how far forward the gun thrusts
    float crosshairRange = 100.0f;
    // Turns the muzzle each frame toward what the crosshair is on, so that a shot lands where
    // the player aims although the gun sits off to the side of the eye.
    bool aimAtCrosshair = true;
    glm::vec4 crosshairColor{1.0f}; // written every frame for the HUD

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    // The fire method: returns at once while the gun cannot fire, reloads on an empty magazine,
    // otherwise fires one shot.
    void ShootMethod();
    // The R key and the reload button: starts the reload routine when it has something to do.
    void Reload();
    // The V key and the melee button: a swing of the gun. It hits nothing the damage model
    // counts, and the gun does not fire while it lasts.
    void Melee();
    bool isMeleeing() const { return meleeing_; }

    bool isReloading() const { return isReloading_; }
    float coolDown() const { return coolDown_; }
    float recoil() const { return kick_; }
    bool CanReload() const;
    // The rotation of a muzzle flash for a muzzle turned `muzzle`: a quarter turn about the
    // muzzle's forward axis, so that the five flashes do not all show the same face.
    static glm::quat FlashRotation(glm::quat muzzle);
    // Which of `count` flashes a shot shows; -1 with none.
    static int PickFlash(int count);

private:
    void StartReloadAnimation();
    Routine ReloadRoutine();
    Routine MeleeRoutine();
    void StartRoutineByName(const std::string& routine);
    void ShowMuzzleFlash(Transform& muzzle);
    void ShowTracer(const Transform& muzzle, float distance);
    void UpdateCrosshair();
    void AimAtCrosshair();
    void ApplyPose();
    void ApplyViewKick();
    void EndReload();

    ShotDamage damage_;
    float coolDown_ = 0.0f;
    bool isReloading_ = false;
    Coroutine reload_;
    float reloadDip_ = 0.0f; // 0..1 of the reload animation's lowering
    bool meleeing_ = false;
    float thrust_ = 0.0f; // 0..1 of the melee swing's reach
    float kick_ = 0.0f;
    float appliedKick_ = 0.0f; // what LateUpdate put on the view last frame
    glm::quat kickedView_{1.0f, 0.0f, 0.0f, 0.0f};
    float fade_ = 1.0f;
    glm::vec3 restPosition_{0.0f};
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};
