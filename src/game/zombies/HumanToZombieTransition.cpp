/*
 * Swaps two existing objects and animates the scale of the second. StartTransformation does the
 * whole setup in one call and raises isTransforming; Update then eases the scale toward the target
 * frame by frame and clears the flag when it is near enough.
 */
#include "game/zombies/HumanToZombieTransition.h"

#include "game/level/OptionalRefs.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <algorithm>

namespace {
// The growth closes a share of the gap each frame, so it never quite arrives: this near is done.
constexpr float kCloseEnough = 0.01f;
} // namespace

REFLECT_BEGIN(HumanToZombieSmooth, Behaviour) {
    t.Field("humanObject", &HumanToZombieSmooth::humanObject);
    t.Field("zombieObject", &HumanToZombieSmooth::zombieObject);
    t.Field("appearSpeed", &HumanToZombieSmooth::appearSpeed);
    t.Field("isTransforming", &HumanToZombieSmooth::isTransforming);
    t.Field("zombieTargetScale", &HumanToZombieSmooth::zombieTargetScale);
    t.Method("StartTransformation", &HumanToZombieSmooth::StartTransformation);
}

void HumanToZombieSmooth::Start() {
    SetActiveIfSet(humanObject, true);
    SetActiveIfSet(zombieObject, false);
}

void HumanToZombieSmooth::StartTransformation() {
    Debug::Log("⚠ Starting transformation...");
    // The human may be hidden already (a restart): its last pose is the one used.
    if (humanObject && zombieObject) {
        zombieObject->transform()->setPosition(humanObject->transform()->position());
        zombieObject->transform()->setRotation(humanObject->transform()->rotation());
    }
    SetActiveIfSet(humanObject, false);
    SetActiveIfSet(zombieObject, true);
    if (zombieObject) {
        // Zeroed in the same call that activates the zombie, so the growth starts from nothing
        // even after an earlier one had finished.
        zombieObject->transform()->setLocalScale(glm::vec3(0.0f));
    }
    zombieTargetScale = glm::vec3(1.0f);
    isTransforming = true;
}

void HumanToZombieSmooth::Update() {
    // Tested before isTransforming, so the key works at rest as well as during a growth, and the
    // first growth step follows in this same frame.
    if (Input::GetKeyDown(KeyCode::Z)) {
        StartTransformation();
    }
    if (!isTransforming) {
        return;
    }
    GameObject* zombie = zombieObject.get();
    if (zombie == nullptr) {
        // Nothing to grow.
        isTransforming = false;
        return;
    }
    Transform* body = zombie->transform();
    // With the default speed and a frame of 0.02 s, k is 0.04: the scale goes from 0 to 0.04, then
    // to 0.0784. The clamp keeps a long frame from overshooting the target.
    const float k = std::clamp(Time::deltaTime() * appearSpeed, 0.0f, 1.0f);
    const glm::vec3 scale = body->localScale() + (zombieTargetScale - body->localScale()) * k;
    body->setLocalScale(scale);
    // The distance spans three axes, so an even growth ends at about 0.994 on each; the scale
    // stays there and is not set to exactly 1.
    if (glm::distance(scale, zombieTargetScale) < kCloseEnough) {
        isTransforming = false;
        Debug::Log("🧟 Zombie transformation complete!");
    }
}
