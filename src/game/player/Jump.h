// Lifts the guard with an upward force on the jump button, when the ground check allows, and
// announces every jump through `Jumped`.
#pragma once

#include "game/player/GroundCheck.h"
#include "platform/core/ActionEvent.h"
#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"

class Jump : public Behaviour {
    REFLECT_COMPONENT(Jump)
public:
    Ref<Rigidbody> rigidbody;
    float jumpStrength = 2.0f;
    ActionEvent Jumped;
    Ref<GroundCheck> groundCheck; // none: jumping is allowed at any time

    void Awake() override;
    // After every Update, so this frame's press is seen whatever ran before.
    void LateUpdate() override;
};
