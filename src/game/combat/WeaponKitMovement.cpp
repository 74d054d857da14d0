#include "game/combat/WeaponKitMovement.h"

#include "platform/core/Reflection.h"

#include <algorithm>

REFLECT_BEGIN(WeaponKitMovement, Behaviour) {
    t.Field("walkSpeed", &WeaponKitMovement::walkSpeed);
    t.Field("runSpeed", &WeaponKitMovement::runSpeed);
    t.Field("runningKey", &WeaponKitMovement::runningKey);
    t.Field("maxSpeed", &WeaponKitMovement::maxSpeed);
}

float WeaponKitMovement::WalkingSpeed() const {
    return std::min(walkSpeed, kFastestAim);
}

void WeaponKitMovement::Awake() {
    maxSpeed = WalkingSpeed();
}

void WeaponKitMovement::Update() {
    maxSpeed = Input::GetKey(runningKey) ? runSpeed : WalkingSpeed();
}

// A switched-off component is not running: the gun must not stay locked at the last pace.
void WeaponKitMovement::OnDisable() {
    maxSpeed = WalkingSpeed();
}
