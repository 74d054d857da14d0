// The guard's walking and running on a character-controller capsule with its own gravity, the
// hand-held devices of each level, and the scanner offer point.
#pragma once

#include "game/player/SpeedOverrideList.h"
#include "platform/core/Component.h"
#include "platform/input/Input.h"
#include "platform/input/TouchPad.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/CharacterController.h"

#include <glm/glm.hpp>

#include <vector>

class FirstPersonMovement : public Behaviour {
    REFLECT_COMPONENT(FirstPersonMovement)
public:
    // The scene's movement component; empty once its scene is gone.
    static inline Ref<FirstPersonMovement> instance;

    float speed = 5.0f;
    bool canRun = true;

private:
    bool IsRunning_ = false;

public:
    float runSpeed = 9.0f;
    KeyCode runningKey = KeyCode::LeftShift;
    Ref<VirtualJoystick> touchJoystick;
    Ref<TouchPad> touchTrackPad;
    Ref<CharacterController> controller;
    // Only y is used: the fall speed.
    glm::vec3 moveDirection{0.0f};
    // When not empty, the last one's result replaces the speed (the crouch's, for one).
    SpeedOverrideList speedOverrides;
    Ref<GameObject> ScannerPurchasePanel;
    Ref<GameObject> IAP_Particle;
    // 0 the start device, 1 the scanner from the offer point, 2 the thermometer.
    std::vector<Ref<GameObject>> PlayerDevices;

    // Whether the guard ran in the current frame.
    bool IsRunning() const { return IsRunning_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

    // The offer panel's take-scanner button.
    void BuyScanner();

private:
    void SetTouchLook(bool enabled);
};
