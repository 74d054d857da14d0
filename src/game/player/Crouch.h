// The guard crouches while a crouch key is held (C or left Ctrl; the on-screen crouch button
// holds C): the capsule shrinks with its feet in place, the camera goes down and the walk slows
// to `movementSpeed` through the movement's speed overrides. He stands up again only where the
// full capsule has room above him.
#pragma once

#include "game/player/FirstPersonMovement.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"

class Crouch : public Behaviour {
    REFLECT_COMPONENT(Crouch)
public:
    KeyCode key = KeyCode::C;
    KeyCode alternateKey = KeyCode::LeftControl;
    Ref<Transform> headToLower;         // the camera
    float crouchYLocalPosition = 0.95f; // the camera's height while crouched
    float crouchHeight = 1.1f;          // the capsule's height while crouched
    float movementSpeed = 2.5f;
    float headSpeed = 12.0f;             // how fast the camera follows, per second (0: at once)
    Ref<FirstPersonMovement> movement;   // the one on this object when not set
    Ref<CharacterController> controller; // the one on this object when not set

    bool IsCrouched() const { return crouched_; }

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void GoDown();
    void StandUp();
    // Puts this crouch's override on the movement, once.
    void SlowTheWalk();
    bool RoomToStand() const;

    bool crouched_ = false;
    float standingHeight_ = 0.0f;
    glm::vec3 standingCenter_{0.0f};
    float standingHeadY_ = 0.0f;
};
