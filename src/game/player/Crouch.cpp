#include "game/player/Crouch.h"

#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>

REFLECT_BEGIN(Crouch, Behaviour) {
    t.Field("key", &Crouch::key);
    t.Field("alternateKey", &Crouch::alternateKey);
    t.Field("headToLower", &Crouch::headToLower);
    t.Field("crouchYLocalPosition", &Crouch::crouchYLocalPosition);
    t.Field("crouchHeight", &Crouch::crouchHeight);
    t.Field("movementSpeed", &Crouch::movementSpeed);
    t.Field("headSpeed", &Crouch::headSpeed);
    t.Field("movement", &Crouch::movement);
    t.Field("controller", &Crouch::controller);
    t.Field("IsCrouched", &Crouch::crouched_);
}

void Crouch::Awake() {
    if (!movement) {
        movement = GetComponent<FirstPersonMovement>();
    }
    if (!controller) {
        controller = GetComponent<CharacterController>();
    }
    if (controller) {
        standingHeight_ = controller->height();
        standingCenter_ = controller->center();
    }
    if (headToLower) {
        standingHeadY_ = headToLower->localPosition().y;
    }
}

void Crouch::Update() {
    const bool held = Input::GetKey(key) || Input::GetKey(alternateKey);
    if (held && !crouched_) {
        GoDown();
    } else if (!held && crouched_ && RoomToStand()) {
        StandUp();
    }
    if (headToLower) {
        glm::vec3 head = headToLower->localPosition();
        const float target = crouched_ ? crouchYLocalPosition : standingHeadY_;
        if (head.y != target) {
            const float step =
                headSpeed > 0.0f ? std::min(1.0f, headSpeed * Time::deltaTime()) : 1.0f;
            head.y += (target - head.y) * step;
            if (std::abs(target - head.y) < 1e-3f) {
                head.y = target;
            }
            headToLower->setLocalPosition(head);
        }
    }
}

void Crouch::OnEnable() {
    // Switched on again still crouched (the switch leaves the capsule as it was): slow again,
    // until the next Update stands him up if the key is no longer held.
    if (crouched_) {
        SlowTheWalk();
    }
}

void Crouch::OnDisable() {
    // A guard switched off mid-crouch must not keep the slow speed for good.
    if (crouched_ && movement) {
        movement->speedOverrides.Remove(this);
    }
}

void Crouch::GoDown() {
    crouched_ = true;
    if (controller) {
        // Feet stay where they are: the capsule loses height at the top.
        glm::vec3 center = standingCenter_;
        center.y -= (standingHeight_ - crouchHeight) * 0.5f;
        controller->setHeight(crouchHeight);
        controller->setCenter(center);
    }
    SlowTheWalk();
}

void Crouch::SlowTheWalk() {
    if (movement) {
        movement->speedOverrides.Remove(this);
        movement->speedOverrides.Add(this, [this] { return movementSpeed; });
    }
}

void Crouch::StandUp() {
    crouched_ = false;
    if (controller) {
        controller->setHeight(standingHeight_);
        controller->setCenter(standingCenter_);
    }
    if (movement) {
        movement->speedOverrides.Remove(this);
    }
}

bool Crouch::RoomToStand() const {
    if (!controller) {
        return true;
    }
    // Rays up from just inside the crouched capsule's top (so they do not hit the capsule) to
    // the standing capsule's top, through its middle and four points near its rim.
    const Transform* self = controller->transform();
    const float radius = controller->radius();
    const glm::vec3 center = self->position() + controller->center();
    const float top = center.y + crouchHeight * 0.5f;
    const float from = top - std::min(radius, crouchHeight * 0.5f) * 0.5f;
    const float reach = (standingHeight_ - crouchHeight) + (top - from) + controller->skinWidth();
    const float rim = radius * 0.7f;
    const std::array<glm::vec2, 5> offsets = {glm::vec2(0, 0), glm::vec2(rim, 0),
                                              glm::vec2(-rim, 0), glm::vec2(0, rim),
                                              glm::vec2(0, -rim)};
    for (const glm::vec2& offset : offsets) {
        const glm::vec3 origin(center.x + offset.x, from, center.z + offset.y);
        RaycastHit hit;
        if (Physics::Raycast(origin, glm::vec3(0, 1, 0), hit, reach, Layers::kDefaultRaycastMask,
                             QueryTriggerInteraction::Ignore)) {
            return false;
        }
    }
    return true;
}
