/*
 * Follows the last person who entered the trigger and turns them toward the guard once they stand
 * still. OnTriggerEnter stores the transform and position, Update compares positions frame by
 * frame, and the first still frame fixes the direction in facing_. Later frames only ease toward
 * that stored direction, and walking or leaving clears it.
 */
#include "game/checkpoint/FaceGuardAtStop.h"

#include "game/checkpoint/CharacterAI.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

namespace {
// Below this a person has not moved since the last frame: it stands.
constexpr float kStill = 0.0005f;
} // namespace

REFLECT_BEGIN(FaceGuardAtStop, Behaviour) {
    t.Field("turnSpeed", &FaceGuardAtStop::turnSpeed);
}

std::optional<glm::quat> FaceGuardAtStop::FacingToward(glm::vec3 person, glm::vec3 guard) {
    glm::vec3 toGuard = guard - person;
    toGuard.y = 0.0f;
    if (glm::length(toGuard) < 0.01f) {
        return std::nullopt;
    }
    return Rotation::LookRotation(toGuard, {0.0f, 1.0f, 0.0f});
}

// The guard's rig (tagged "Player"), else the main camera: the intro's camera may still carry
// that tag when the first person arrives.
const Transform* FaceGuardAtStop::Guard() {
    if (const GameObject* rig = GameObject::FindWithTag("Player")) {
        return rig->transform();
    }
    const Camera* eye = Camera::main();
    return eye != nullptr ? eye->transform() : nullptr;
}

void FaceGuardAtStop::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("walkthrough")) {
        return;
    }
    if (auto* person = other->gameObject()->GetComponentInParent<CharacterAI>()) {
        person_ = person->transform();
        lastPosition_ = person_->position();
        facing_.reset();
    }
}

void FaceGuardAtStop::OnTriggerExit(Collider* other) {
    const auto* person = other->gameObject()->GetComponentInParent<CharacterAI>();
    // Someone else leaving must not drop the person now being turned.
    if (person != nullptr && person->transform() == person_.get()) {
        person_ = nullptr;
        facing_.reset();
    }
}

void FaceGuardAtStop::Update() {
    Transform* person = person_.get();
    if (person == nullptr) {
        return;
    }
    const glm::vec3 position = person->position();
    // A walk at 2 units per second covers about 0.033 units in a 60 Hz frame, far above the 0.0005
    // limit.
    const bool standing = glm::length(position - lastPosition_) < kStill;
    lastPosition_ = position;
    if (!standing) {
        facing_.reset();
        return;
    }
    if (!facing_) {
        const Transform* guard = Guard();
        if (guard == nullptr) {
            return;
        }
        // No direction is kept while the guard is missing or within 0.01 horizontally, so the next
        // still frame tries again.
        facing_ = FacingToward(position, guard->position());
        if (!facing_) {
            return;
        }
    }
    // At turnSpeed 3 and a 0.02 s frame, each step covers 0.06 of the turn that remains.
    person->setRotation(
        Rotation::Slerp(person->rotation(), *facing_, turnSpeed * Time::deltaTime()));
}
