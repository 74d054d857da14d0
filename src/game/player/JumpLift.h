// Joins the jump's physics body to the walking capsule. The body (on this object, a child of
// the capsule's, with no collider and no gravity) takes the jump force; after each physics step
// this component takes the height the body gained, puts the body back at its rest place and
// makes the capsule travel that height instead, so the rise meets ceilings as walking meets
// walls. The capsule's own gravity (the movement's fall speed) brings the guard down; landing,
// or bumping the head, ends the rise.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"

class JumpLift : public Behaviour {
    REFLECT_COMPONENT(JumpLift)
public:
    Ref<Rigidbody> body;                 // the one on this object when not set
    Ref<CharacterController> controller; // the one on the parent when not set
    Ref<Behaviour> movement;             // while it is off (a panel is open) nothing rises

    bool rising() const { return rising_; }

    void Awake() override;
    void Update() override;

private:
    void EndRise();

    bool rising_ = false;
    bool leftGround_ = false; // the capsule has been off the ground since the rise began
};
