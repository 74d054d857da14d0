/*
 * Moves the guard by the walk axes and gravity in one CharacterController call per frame, and runs
 * the scanner offer. Awake must find the controller before Update can move anything. Entering the
 * offer's trigger opens the panel and switches the touch controls off; BuyScanner records the
 * device, shows it, closes the panel and switches them on again.
 */
#include "game/player/FirstPersonMovement.h"

#include "game/level/GameManager.h"
#include "game/level/OptionalRefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PlayerPrefs.h"

#include <string>

namespace {
// Kept as strings once, so that a frame's axis queries build none.
const std::string kHorizontal = "Horizontal";
const std::string kVertical = "Vertical";
const std::string kDeviceKey = "CurrentActiveDevice";
constexpr const char* kOfferTag = "IAPTriggger";

} // namespace

REFLECT_BEGIN(FirstPersonMovement, Behaviour) {
    t.Field("speed", &FirstPersonMovement::speed);
    t.Field("canRun", &FirstPersonMovement::canRun);
    t.Field("IsRunning", &FirstPersonMovement::IsRunning_);
    t.Field("runSpeed", &FirstPersonMovement::runSpeed);
    t.Field("runningKey", &FirstPersonMovement::runningKey);
    t.Field("touchJoystick", &FirstPersonMovement::touchJoystick);
    t.Field("touchTrackPad", &FirstPersonMovement::touchTrackPad);
    t.Field("controller", &FirstPersonMovement::controller);
    t.Field("moveDirection", &FirstPersonMovement::moveDirection);
    t.Field("speedOverrides", &FirstPersonMovement::speedOverrides);
    t.Field("ScannerPurchasePanel", &FirstPersonMovement::ScannerPurchasePanel);
    t.Field("IAP_Particle", &FirstPersonMovement::IAP_Particle);
    t.Field("PlayerDevices", &FirstPersonMovement::PlayerDevices);
    t.Method("BuyScanner", &FirstPersonMovement::BuyScanner);
}

void FirstPersonMovement::Awake() {
    // The last one to wake replaces an earlier instance.
    instance = this;
    controller = GetComponent<CharacterController>();
}

void FirstPersonMovement::Start() {
    // The first level hands the scanner over through the level controller, and the thermometer
    // level starts empty-handed: the guard picks the thermometer up from the desk.
    const GameManager* level = GameManager::Instance.get();
    // With no GameManager the guard does not count as empty-handed and gets the first device.
    const bool emptyHanded =
        level != nullptr && (level->LevelName == "Level6" || level->LevelName == "Level1");
    if (!emptyHanded && !PlayerDevices.empty()) {
        SetActiveIfSet(PlayerDevices[0], true);
    }
}

void FirstPersonMovement::Update() {
    const bool running = canRun && Input::GetKey(runningKey);
    IsRunning_ = running;
    float targetSpeed = running ? runSpeed : speed;
    // An override beats both the walking and the running speed, and the last one counts: a
    // crouch's 2.5 holds even with the run key down, while IsRunning_ stays true.
    if (!speedOverrides.empty()) {
        targetSpeed = speedOverrides.Last();
    }
    const float h = Input::GetAxis(kHorizontal);
    const float v = Input::GetAxis(kVertical);
    if (!controller) {
        return;
    }
    const float dt = Time::deltaTime();
    if (controller->isGrounded()) {
        // A small constant push down keeps the capsule on the ground and stops fall speed building
        // up while he stands. Off an edge the fall starts from -1: with gravity at -10 and a 0.02
        // s frame, the next value is -1.2.
        moveDirection.y = -1.0f;
    } else {
        moveDirection.y += Physics::gravity().y * dt;
    }
    const Transform* body = transform();
    // Not normalised: a diagonal on the keys is faster, as on the stick's corners.
    const glm::vec3 walk = (body->right() * h + body->forward() * v) * targetSpeed * dt;
    // The walk is already a distance for this frame; the fall is still a speed, so only it is
    // multiplied by dt here.
    controller->Move(walk + glm::vec3(0.0f, moveDirection.y, 0.0f) * dt);
}

void FirstPersonMovement::OnTriggerEnter(Collider* other) {
    if (other == nullptr || !other->CompareTag(kOfferTag)) {
        return;
    }
    SetActiveIfSet(ScannerPurchasePanel, true);
    // Walking and looking wait until the scanner is taken.
    SetTouchLook(false);
}

void FirstPersonMovement::BuyScanner() {
    // Stored before the loop, which reads it back to show the device at index 1 and hide the
    // others. The panel closes and touch returns only on that match, so PlayerDevices needs at
    // least two entries.
    PlayerPrefs::SetInt(kDeviceKey, 1);
    for (std::size_t i = 0; i < PlayerDevices.size(); ++i) {
        if (PlayerPrefs::GetInt(kDeviceKey, 0) == static_cast<std::int32_t>(i)) {
            SetActiveIfSet(PlayerDevices[i], true);
            SetActiveIfSet(ScannerPurchasePanel, false);
            SetTouchLook(true);
            SetActiveIfSet(IAP_Particle, false);
        } else {
            SetActiveIfSet(PlayerDevices[i], false);
        }
    }
}

void FirstPersonMovement::SetTouchLook(bool enabled) {
    if (touchJoystick) {
        touchJoystick->setEnabled(enabled);
    }
    if (touchTrackPad) {
        touchTrackPad->setEnabled(enabled);
    }
}
