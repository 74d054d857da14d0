/*
 * Runs one weapon: its ammunition, rate of fire, reload, melee swing, recoil and crosshair. Update
 * lets cooldown and kick run down, reads the input and starts shots, reloads or swings. The reload
 * and melee coroutines only move reloadDip_ and thrust_ along from frame to frame, and LateUpdate
 * turns these and kick_ into the gun's pose and the view's tilt. It then aims the muzzle, so a
 * shot fired in Update goes along the direction set by the LateUpdate before it.
 */
#include "game/combat/GunScript.h"

#include "game/combat/PrefabPool.h"
#include "game/level/GameManager.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/data/Objects.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// A full fade in or out takes 0.2 s.
constexpr float kFadeSpeed = 5.0f;             // crosshair alpha per second
constexpr float kReloadLowering = 0.12f;       // how far the gun dips while reloading
constexpr float kReloadTilt = 40.0f;           // degrees the gun tips back while reloading
constexpr float kRecoilSlidePerDegree = 0.01f; // how far back the gun slides per degree of kick
// The kick shrinks by a share of itself and would otherwise linger as an ever smaller remainder.
constexpr float kRecoilSettled = 0.01f;        // degrees of kick that count as none
const glm::vec3 kPitchAxis{1.0f, 0.0f, 0.0f};
const glm::vec4 kOnTarget{1.0f, 0.0f, 0.0f, 1.0f};

// Searches depth first and returns the first match, or null. The root's own tag is not tested.
Transform* FindTagged(Transform& root, const char* tag) {
    for (Transform* child : root.children()) {
        if (child->gameObject()->CompareTag(tag)) {
            return child;
        }
        if (Transform* deeper = FindTagged(*child, tag)) {
            return deeper;
        }
    }
    return nullptr;
}
} // namespace

std::vector<std::pair<std::string, int>> EnumNames<FireStyle>::Get() {
    return {{"Semi", 0}, {"Auto", 1}};
}

REFLECT_BEGIN(GunScript, Behaviour) {
    t.Field("damageTable", &GunScript::damageTable);
    t.Field("currentWeaponType", &GunScript::currentWeaponType);
    t.Field("fireStyle", &GunScript::fireStyle);
    t.Field("shotsPerSecond", &GunScript::shotsPerSecond);
    t.Field("magazineSize", &GunScript::magazineSize);
    t.Field("bulletsInMagazine", &GunScript::bulletsInMagazine);
    t.Field("reserveAmmo", &GunScript::reserveAmmo);
    t.Field("reloadTime", &GunScript::reloadTime);
    t.Field("bulletSpawn", &GunScript::bulletSpawn);
    t.Field("bulletPrefab", &GunScript::bulletPrefab);
    t.Field("muzzleFlashes", &GunScript::muzzleFlashes);
    t.Field("muzzleFlashTime", &GunScript::muzzleFlashTime);
    t.Field("tracerPrefab", &GunScript::tracerPrefab);
    t.Field("tracerTime", &GunScript::tracerTime);
    t.Field("tracerLength", &GunScript::tracerLength);
    t.Field("shotSound", &GunScript::shotSound);
    t.Field("reloadSound", &GunScript::reloadSound);
    t.Field("playerMovement", &GunScript::playerMovement);
    t.Field("recoilView", &GunScript::recoilView);
    t.Field("recoilKick", &GunScript::recoilKick);
    t.Field("maxRecoil", &GunScript::maxRecoil);
    t.Field("recoilRecovery", &GunScript::recoilRecovery);
    t.Field("meleeTime", &GunScript::meleeTime);
    t.Field("meleeReach", &GunScript::meleeReach);
    t.Field("crosshairRange", &GunScript::crosshairRange);
    t.Field("crosshairColor", &GunScript::crosshairColor);
    t.Field("aimAtCrosshair", &GunScript::aimAtCrosshair);
    t.Field("coolDown", &GunScript::coolDown_);
    t.Field("isReloading", &GunScript::isReloading_);
    t.Field("reloadDip", &GunScript::reloadDip_);
    t.Field("kick", &GunScript::kick_);
    t.Field("fade", &GunScript::fade_);
    // StartRoutineByName finds the reload through this entry; without it a reload would only log a
    // warning.
    t.Method(kReloadRoutine, &GunScript::StartReloadAnimation);
    t.Method("ShootMethod", &GunScript::ShootMethod);
    t.Method("Reload", &GunScript::Reload);
    t.Method("Melee", &GunScript::Melee);
}

// The rest pose is taken before any animation. ApplyPose always offsets from it and not from the
// current pose, so the gun cannot drift.
void GunScript::Awake() {
    restPosition_ = transform()->localPosition();
    restRotation_ = transform()->localRotation();
    if (!bulletSpawn) {
        bulletSpawn = FindTagged(*transform(), "BulletSpawn");
    }
}

// References already assigned are kept; only empty ones are looked up among the parents.
void GunScript::Start() {
    if (!playerMovement) {
        playerMovement = GetComponentInParent<WeaponKitMovement>();
    }
    if (!recoilView) {
        if (Camera* view = GetComponentInParent<Camera>()) {
            recoilView = view->transform();
        }
    }
}

void GunScript::Update() {
    const float dt = Time::deltaTime();
    // Counted in shots, not seconds: a shot sets it to 1, and at 10 shots per second it is back at
    // 0 after 0.1 s.
    coolDown_ = std::max(0.0f, coolDown_ - shotsPerSecond * dt);
    // The cap of 1 keeps a long frame from pushing the kick below zero. With a recovery of 8 and a
    // frame of 0.05 s the kick loses 40 %, so 3 degrees become 1.8.
    kick_ -= kick_ * std::min(1.0f, recoilRecovery * dt);
    if (kick_ < kRecoilSettled) {
        kick_ = 0.0f;
    }

    // A gun without playerMovement counts as not running. ShootMethod makes the same test, so the
    // crosshair fades out when running blocks fire.
    const bool running =
        playerMovement && playerMovement->maxSpeed > WeaponKitMovement::kFastestAim;
    const float fadeTarget = isReloading_ || running ? 0.0f : 1.0f;
    fade_ += std::clamp(fadeTarget - fade_, -kFadeSpeed * dt, kFadeSpeed * dt);
    UpdateCrosshair();

    // Handled before the trigger, so a reload begun in this frame already blocks a swing or a shot
    // in the same frame.
    if (Input::GetActionDown(Action::Reload)) {
        Reload();
    }
    if (Input::GetActionDown(Action::Melee)) {
        Melee();
    }
    if (meleeing_) {
        return; // the fire method is not called while a swing is under way
    }
    // Auto fires for as long as the button is held, with coolDown_ setting the pace; Semi needs a
    // new press for each shot.
    const bool pull =
        fireStyle == FireStyle::Auto ? Input::GetButton("Fire1") : Input::GetButtonDown("Fire1");
    if (pull) {
        ShootMethod();
    } else if (bulletsInMagazine <= 0 && !isReloading_ && reserveAmmo > 0) {
        // An emptied magazine reloads by itself once the trigger is let go.
        StartRoutineByName(kReloadRoutine);
    }
}

// The order matters: the pose moves the gun, the kick then tilts the view, and the aim comes last
// so that it starts from where both ended up.
void GunScript::LateUpdate() {
    ApplyPose();
    ApplyViewKick();
    AimAtCrosshair();
}

// The muzzle sits beside the line of sight, so it is turned towards a point on that line; parallel
// rays would miss the crosshair by the offset between them.
void GunScript::AimAtCrosshair() {
    Camera* view = Camera::main();
    Transform* muzzle = bulletSpawn.get();
    if (!aimAtCrosshair || view == nullptr || muzzle == nullptr) {
        return;
    }
    // Nearer than this the muzzle, which sits ahead of the eye, would turn across the view.
    constexpr float kNearestAim = 2.0f;
    const Transform* eye = view->transform();
    RaycastHit hit;
    float reach = crosshairRange;
    // Aimed at what a shot would hit: trigger volumes on the way do not stop the aim short.
    if (Physics::Raycast(eye->position(), eye->forward(), hit, crosshairRange,
                         Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore)) {
        // A wall 0.5 units away is aimed at as if it were 2 units away.
        reach = std::max(hit.distance, kNearestAim);
    }
    const glm::vec3 target = eye->position() + eye->forward() * reach;
    muzzle->setRotation(Rotation::LookRotation(target - muzzle->position(), eye->up()));
}

void GunScript::OnDisable() {
    // Putting the gun away ends a reload half done: the magazine keeps what it had.
    if (isReloading_) {
        // The routine is stopped first, because EndReload clears the handle needed to stop it.
        StopCoroutine(reload_);
        EndReload();
    }
    // With the kick at zero, ApplyViewKick takes off what was applied last and adds nothing new.
    kick_ = 0.0f;
    meleeing_ = false;
    thrust_ = 0.0f;
    ApplyViewKick();
    transform()->setLocalPosition(restPosition_);
    transform()->setLocalRotation(restRotation_);
}

void GunScript::ShootMethod() {
    const bool running =
        playerMovement && playerMovement->maxSpeed > WeaponKitMovement::kFastestAim;
    if (coolDown_ > 0.0f || isReloading_ || running) {
        return;
    }
    // Pulling the trigger on an empty magazine asks for a reload, which is refused when the
    // reserve is empty too.
    if (bulletsInMagazine <= 0) {
        StartRoutineByName(kReloadRoutine);
        return;
    }
    Transform* muzzle = bulletSpawn.get();
    if (muzzle != nullptr) {
        if (bulletPrefab) {
            PrefabPool::Spawn(bulletPrefab, muzzle->position(), muzzle->rotation());
        }
        ShowMuzzleFlash(*muzzle);
    }
    if (shotSound) {
        shotSound->Play();
    }
    // Fire comes before the tracer, whose length depends on the hit distance that Fire leaves
    // behind.
    if (muzzle != nullptr) {
        damage_.Fire(*muzzle, damageTable.get(), currentWeaponType, gameObject()->name());
        ShowTracer(*muzzle, damage_.lastHitDistance());
        // After the damage step, so that what shows the hit sees the health as the hit left it.
        if (damage_.lastHit().health != nullptr) {
            ShotHitEvent::Raise(damage_.lastHit());
        }
    }
    // With a kick of 2 and a maximum of 5, quick shots climb through 2 and 4 and then stay at 5,
    // apart from the recovery between them.
    kick_ = std::min(kick_ + recoilKick, maxRecoil);
    coolDown_ = 1.0f;
    --bulletsInMagazine;
    // A short, sharp kick in the hands.
    Input::Rumble(0.25f, 0.6f, 0.08f);
}

bool GunScript::CanReload() const {
    return !isReloading_ && reserveAmmo > 0 && bulletsInMagazine < magazineSize;
}

void GunScript::Reload() {
    if (CanReload()) {
        StartRoutineByName(kReloadRoutine);
    }
}

// Starts at the object's own type and climbs through its bases, so a routine registered under the
// same name nearer to the start of that chain is the one called.
void GunScript::StartRoutineByName(const std::string& routine) {
    for (const TypeInfo* type = &GetType(); type != nullptr; type = type->base) {
        if (const MethodInfo* method = type->FindMethod(routine)) {
            method->invoke(this, MethodArgument{});
            return;
        }
    }
    Debug::LogWarning("GunScript has no routine " + routine);
}

// Checks again because it is also reached by name from the trigger, which does not look at the
// reserve. isReloading_ is cleared by the routine's end or by OnDisable, so it must not be set
// where no routine will run.
void GunScript::StartReloadAnimation() {
    if (!CanReload() || !gameObject()->activeInHierarchy()) {
        return;
    }
    isReloading_ = true;
    reload_ = StartCoroutine(ReloadRoutine());
}

// Ammunition moves only after the last frame, so a reload broken off halfway changes neither
// count.
Routine GunScript::ReloadRoutine() {
    if (reloadSound) {
        reloadSound->Play();
    }
    // The gun dips and tips back and comes up again over the reload time.
    float elapsed = 0.0f;
    while (elapsed < reloadTime) {
        // Half a sine wave: 0 at the start, 1 at half time and back towards 0. The loop body is
        // not entered with a reloadTime of 0, so the division is never by zero.
        reloadDip_ = std::sin(std::numbers::pi_v<float> * elapsed / reloadTime);
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    // Loads what is missing or what is left, whichever is less: 12 of 30 in the magazine and 10 in
    // reserve give 22 and 0.
    const std::int32_t loaded = std::min(magazineSize - bulletsInMagazine, reserveAmmo);
    bulletsInMagazine += loaded;
    reserveAmmo -= loaded;
    EndReload();
}

void GunScript::Melee() {
    if (meleeing_ || isReloading_) {
        return;
    }
    meleeing_ = true;
    StartCoroutine(MeleeRoutine());
}

// Drives thrust_ out and back in half a sine wave; ApplyPose turns it into a forward push of at
// most meleeReach.
Routine GunScript::MeleeRoutine() {
    float elapsed = 0.0f;
    while (elapsed < meleeTime) {
        thrust_ = std::sin(std::numbers::pi_v<float> * elapsed / meleeTime);
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    thrust_ = 0.0f;
    meleeing_ = false;
}

// Shared by a finished and a broken-off reload, so both leave the gun level and ready for the next
// one.
void GunScript::EndReload() {
    isReloading_ = false;
    reloadDip_ = 0.0f;
    reload_ = {};
}

// Multiplied on the right, the quarter turn is about the muzzle's own forward axis and leaves its
// direction unchanged.
glm::quat GunScript::FlashRotation(glm::quat muzzle) {
    return muzzle * Rotation::AngleAxis(90.0f, glm::vec3(0.0f, 0.0f, 1.0f));
}

// Entries past the first kFlashChoices are never picked, and an empty list gives -1.
int GunScript::PickFlash(int count) {
    const int choices = std::min(count, kFlashChoices);
    return choices > 0 ? Random::Range(0, choices) : -1;
}

void GunScript::ShowTracer(const Transform& muzzle, float distance) {
    if (!tracerPrefab) {
        return;
    }
    // A distance of 0 or less draws the full streak; a hit at 4 units shortens a streak of 10 to
    // 4, so it does not run through the target.
    const float length = distance > 0.0f ? std::min(distance, tracerLength) : tracerLength;
    GameObject* tracer = PrefabPool::Spawn(tracerPrefab, muzzle.position(), muzzle.rotation());
    if (tracer != nullptr) {
        // The prefab's streak runs one unit forward from its root: the root's depth scale is
        // the length.
        tracer->transform()->setLocalScale({1.0f, 1.0f, length});
        PrefabPool::Despawn(tracer, tracerTime);
    }
}

void GunScript::ShowMuzzleFlash(Transform& muzzle) {
    const int index = PickFlash(static_cast<int>(muzzleFlashes.size()));
    if (index < 0 || !muzzleFlashes[static_cast<std::size_t>(index)]) {
        return;
    }
    // Parented to the muzzle, so the flash follows the gun while it shows; the tracer has no
    // parent and stays where it was fired.
    GameObject* flash =
        PrefabPool::Spawn(muzzleFlashes[static_cast<std::size_t>(index)], muzzle.position(),
                          FlashRotation(muzzle.rotation()), &muzzle);
    if (flash != nullptr) {
        PrefabPool::Despawn(flash, muzzleFlashTime);
    }
}

void GunScript::UpdateCrosshair() {
    glm::vec4 color{1.0f};
    if (Camera* view = Camera::main()) {
        RaycastHit hit;
        const Transform* eye = view->transform();
        if (Physics::Raycast(eye->position(), eye->forward(), hit, crosshairRange,
                             Layers::kDefaultRaycastMask) &&
            hit.collider != nullptr && hit.collider->CompareTag("Dummie")) {
            color = kOnTarget;
        }
    }
    // The fade replaces the alpha of either colour, so a target under the crosshair does not make
    // it visible during a reload.
    color.a = fade_;
    crosshairColor = color;
}

// Swing and recoil share the depth axis and are summed, so a kick during a swing shortens the
// thrust. At a dip of 0.5 the gun sits 0.06 lower and tips by 20 degrees.
void GunScript::ApplyPose() {
    const glm::vec3 offset{0.0f, -kReloadLowering * reloadDip_,
                           meleeReach * thrust_ - kRecoilSlidePerDegree * kick_};
    transform()->setLocalPosition(restPosition_ + offset);
    transform()->setLocalRotation(restRotation_ *
                                  Rotation::AngleAxis(-kReloadTilt * reloadDip_, kPitchAxis));
}

void GunScript::ApplyViewKick() {
    Transform* view = recoilView.get();
    // A kick that has just reached zero still passes once, so that the tilt applied before it is
    // taken off.
    if (view == nullptr || (appliedKick_ == 0.0f && kick_ == 0.0f)) {
        return;
    }
    glm::quat rotation = view->localRotation();
    // The look sets the view afresh each frame; where nothing did, last frame's kick comes off
    // first so kicks never pile up.
    if (appliedKick_ != 0.0f && glm::dot(rotation, kickedView_) > 0.999999f) {
        // The kick was applied with a minus sign, so the plus undoes it: from 3 degrees down to 2,
        // the view turns back by 3 and then out by 2.
        rotation = rotation * Rotation::AngleAxis(appliedKick_, kPitchAxis);
    }
    appliedKick_ = kick_;
    view->setLocalRotation(rotation * Rotation::AngleAxis(-kick_, kPitchAxis));
    // Read back from the transform, so the next comparison is with the value it really holds.
    kickedView_ = view->localRotation();
}
