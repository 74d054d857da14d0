/*
 * Switches an object on and plays a sound when a collider tagged "walkthrough" enters, and starts
 * a delayed coroutine on exit to switch the object off.
 */
#include "game/checkpoint/WalkthroughTrigger.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"

namespace {
constexpr float kHideDelay = 3.0f;
} // namespace

REFLECT_BEGIN(WalkthroughTrigger, Behaviour) {
    t.Field("targetObject", &WalkthroughTrigger::targetObject);
    t.Field("walkThroughAudio", &WalkthroughTrigger::walkThroughAudio);
}

void WalkthroughTrigger::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("walkthrough")) {
        return;
    }
    if (targetObject) {
        targetObject->SetActive(true);
    }
    if (walkThroughAudio) {
        walkThroughAudio->Play();
    }
}

void WalkthroughTrigger::OnTriggerExit(Collider* other) {
    if (other->CompareTag("walkthrough")) {
        // Each exit hides on its own schedule; a later entry does not cancel an earlier hide.
        StartCoroutine(DisableAfterDelay(kHideDelay));
    }
}

Routine WalkthroughTrigger::DisableAfterDelay(float delay) {
    co_await WaitForSeconds{delay};
    // Tested after the wait, because the reference counts as it stands when the object is hidden,
    // not as it stood at the exit.
    if (targetObject) {
        targetObject->SetActive(false);
    }
}
