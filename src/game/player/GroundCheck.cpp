/*
 * Casts one ray downward each frame and stores whether it hit, for other components to read.
 */
#include "game/player/GroundCheck.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

REFLECT_BEGIN(GroundCheck, Behaviour) {
    t.Field("distanceThreshold", &GroundCheck::distanceThreshold);
    t.Field("isGrounded", &GroundCheck::isGrounded);
}

void GroundCheck::Update() {
    const glm::vec3 origin = transform()->position() + glm::vec3(0.0f, kOriginOffset, 0.0f);
    RaycastHit hit;
    // The length adds the start offset back: with the defaults the ray is 0.2 long and ends 0.15
    // below the feet.
    isGrounded = Physics::Raycast(origin, glm::vec3(0.0f, -1.0f, 0.0f), hit,
                                  kOriginOffset + distanceThreshold, Layers::kDefaultRaycastMask,
                                  QueryTriggerInteraction::Ignore);
}
