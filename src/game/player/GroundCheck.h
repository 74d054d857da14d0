// Tells whether the guard's feet are on something: a short ray down from this object (placed
// at the feet, inside the capsule, so the capsule itself is never hit). Triggers do not count.
#pragma once

#include "platform/core/Component.h"

class GroundCheck : public Behaviour {
    REFLECT_COMPONENT(GroundCheck)
public:
    float distanceThreshold = 0.15f; // how far below the feet ground still counts
    bool isGrounded = true;

    // Before the jump's late step reads it, and early enough for the sounds' Update.
    void Update() override;

private:
    static constexpr float kOriginOffset = 0.05f; // the ray starts this far above the feet
};
