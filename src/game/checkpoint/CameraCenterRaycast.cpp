/*
 * Casts a ray through the middle of the main camera's view on each update and shows the
 * interaction button only while the nearest hit carries targetTag. The Interact key invokes the
 * button's own onClick, so key and pointer run the same listeners. onClickUseButton then either
 * plays the object's animation (Level8) or hides the object and switches on the matching device of
 * the guard.
 */
#include "game/checkpoint/CameraCenterRaycast.h"

#include "game/level/GameManager.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"

namespace {
// Index into PlayerDevices, so the list needs at least three entries for the device to be switched
// on.
constexpr std::size_t kThermometerDevice = 2;
} // namespace

REFLECT_BEGIN(CameraCenterRaycast, Behaviour) {
    t.Field("targetTag", &CameraCenterRaycast::targetTag);
    t.Field("rayDistance", &CameraCenterRaycast::rayDistance);
    t.Field("rayLayer", &CameraCenterRaycast::rayLayer);
    t.Field("interactButton", &CameraCenterRaycast::interactButton);
    t.Field("mainCam", &CameraCenterRaycast::mainCam);
    t.Method("onClickUseButton", &CameraCenterRaycast::onClickUseButton);
}

void CameraCenterRaycast::Start() {
    mainCam = Camera::main();
    if (interactButton) {
        interactButton->SetActive(false);
    }
}

void CameraCenterRaycast::Update() {
    if (!mainCam || !interactButton) {
        return;
    }
    const Ray ray = mainCam->ViewportPointToRay({0.5f, 0.5f, 0.0f});
    const std::uint32_t mask =
        rayLayer != 0 ? static_cast<std::uint32_t>(rayLayer) : Layers::kDefaultRaycastMask;
    RaycastHit hit;
    // Only the nearest hit counts: anything untagged in front hides the button.
    const bool lookingAtInteractable =
        Physics::Raycast(ray, hit, rayDistance, mask) && hit.collider->CompareTag(targetTag);
    // Switched only on a change, so a steady view does not set the button's state again every
    // frame.
    if (interactButton->activeSelf() != lookingAtInteractable) {
        interactButton->SetActive(lookingAtInteractable);
    }
    // The "Interact" key (E) presses the button while it is up, so a keyboard player does not
    // have to reach for the cursor.
    if (lookingAtInteractable && Input::GetButtonDown("Interact")) {
        Button* button = interactButton->GetComponent<Button>();
        // Invoke is called on the event directly, so the interactable test has to be made here.
        if (button != nullptr && button->interactable) {
            button->onClick.Invoke();
        }
    }
}

void CameraCenterRaycast::onClickUseButton(GameObject* thermo) {
    if (thermo == nullptr) {
        return;
    }
    // In Level8 the object stays in the scene and only plays its animation; no device is handed
    // over.
    if (GameManager::Instance && GameManager::Instance->LevelName == "Level8") {
        if (Animator* animator = thermo->GetComponent<Animator>()) {
            animator->Play("New Animation");
        }
        return;
    }
    thermo->SetActive(false);
    FirstPersonMovement* guard = FirstPersonMovement::instance.get();
    if (guard != nullptr && guard->PlayerDevices.size() > kThermometerDevice &&
        guard->PlayerDevices[kThermometerDevice]) {
        guard->PlayerDevices[kThermometerDevice]->SetActive(true);
    }
}
