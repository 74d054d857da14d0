/*
 * Remembers the tagged person that last entered the trigger and eases its rotation toward the main
 * camera while its position stays unchanged from frame to frame. OnTriggerEnter supplies the
 * person and the starting position, Update compares and turns, and OnTriggerExit ends it.
 */
#include "Scripts/FaceGuardAtStop.h"

#include "Scripts/CharacterAI.h"
#include "platform/core/GameObject.h"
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

void FaceGuardAtStop::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("walkthrough")) {
        return;
    }
    if (auto* person = other->gameObject()->GetComponentInParent<CharacterAI>()) {
        person_ = person->transform();
        lastPosition_ = person_->position();
    }
}

void FaceGuardAtStop::OnTriggerExit(Collider* other) {
    const auto* person = other->gameObject()->GetComponentInParent<CharacterAI>();
    // If a second person enters before the first leaves, the first one's exit must not drop the
    // second.
    if (person != nullptr && person->transform() == person_.get()) {
        person_ = nullptr;
    }
}

void FaceGuardAtStop::Update() {
    Transform* person = person_.get();
    const Camera* guard = Camera::main();
    if (person == nullptr || guard == nullptr) {
        return;
    }
    const glm::vec3 position = person->position();
    const bool standing = glm::length(position - lastPosition_) < kStill;
    // Stored before the early return, so the next comparison spans one frame even while the person
    // walks.
    lastPosition_ = position;
    glm::vec3 toGuard = guard->transform()->position() - position;
    // Dropping the height difference keeps the person upright.
    toGuard.y = 0.0f;
    if (!standing || glm::length(toGuard) < 0.01f) {
        return;
    }
    const glm::quat facing = Rotation::LookRotation(toGuard, {0.0f, 1.0f, 0.0f});
    person->setRotation(Rotation::Slerp(person->rotation(), facing, turnSpeed * Time::deltaTime()));
}
