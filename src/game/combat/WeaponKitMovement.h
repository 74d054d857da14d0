// The weapon kit's view of the guard's pace: a maximum speed that stays at the walking value
// and rises above it only while the running key is held. The gun reads it to hold fire while
// running and zombies read its enabled flag; FirstPersonMovement moves the body.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"

class WeaponKitMovement : public Behaviour {
    REFLECT_COMPONENT(WeaponKitMovement)
public:
    // The gun holds fire while maxSpeed is above this.
    static constexpr float kFastestAim = 4.0f;

    float walkSpeed = 4.0f; // kept at or below kFastestAim, whatever the data says
    float runSpeed = 7.0f;
    KeyCode runningKey = KeyCode::LeftShift;
    float maxSpeed = 4.0f; // written every frame

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // The walking value as the gun sees it.
    float WalkingSpeed() const;
};
