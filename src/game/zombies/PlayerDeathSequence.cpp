/*
 * Plays out the player's death as one coroutine and then hands the level on. Find picks or creates
 * the component on an object that outlasts the attacker, and Begin lets one run through. Run first
 * stops the components that move the body or turn the view, then tilts and sinks the camera in
 * slow motion, restores the time scale, fades the level's image in and completes the shift. The
 * steps span many frames, so objects that may vanish meanwhile are held in Refs and looked up
 * again after waits.
 */
#include "game/zombies/PlayerDeathSequence.h"

#include "game/combat/GunScript.h"
#include "game/combat/WeaponKitMovement.h"
#include "game/level/GameManager.h"
#include "game/level/LevelProgress.h"
#include "game/level/OptionalRefs.h"
#include "game/player/Crouch.h"
#include "game/player/FirstPersonLook.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

#include <algorithm>

namespace {
// Seconds between the end of the fade and the end of the shift; waited even when there is no fade
// image.
constexpr double kAfterFade = 1.0;
const glm::vec3 kSink{0.0f, -0.5f, 0.3f}; // in the camera's parent space
} // namespace

REFLECT_BEGIN(PlayerDeathSequence, Behaviour) {
    t.Field("started", &PlayerDeathSequence::started);
}

PlayerDeathSequence* PlayerDeathSequence::Find(Transform* player) {
    GameObject* host = nullptr;
    // The level controller wins whenever there is one, so zombies that pass different players
    // still reach the same component and its one started flag.
    if (GameManager* level = GameManager::Instance.get()) {
        host = level->gameObject();
    } else if (player != nullptr) {
        host = player->gameObject();
    }
    if (host == nullptr) {
        return nullptr;
    }
    if (auto* existing = host->GetComponent<PlayerDeathSequence>()) {
        return existing;
    }
    return host->AddComponent<PlayerDeathSequence>();
}

bool PlayerDeathSequence::Begin(Transform* player) {
    if (started) {
        return false;
    }
    // Set before the coroutine starts and never cleared here, so a second blow, even in the same
    // frame, gets false from Begin.
    started = true;
    StartCoroutine(Run(player));
    return true;
}

void PlayerDeathSequence::HoldView(Transform* view, GameObject* player) {
    const auto disable = [](Behaviour* component) {
        if (component != nullptr) {
            component->setEnabled(false);
        }
    };
    if (view != nullptr) {
        disable(view->GetComponent<FirstPersonLook>());
    }
    if (player != nullptr) {
        player->ForEachComponentInChildren<FirstPersonLook>(true, disable);
        disable(player->GetComponent<Crouch>());
        // A dead guard neither walks off nor fires: a shot's recoil would turn the view too.
        disable(player->GetComponent<FirstPersonMovement>());
        player->ForEachComponentInChildren<GunScript>(true, disable);
    }
}

Routine PlayerDeathSequence::Run(Ref<Transform> player) {
    if (GameManager* level = GameManager::Instance.get()) {
        level->showCrosshair = false;
    }
    GameObject* playerObject = player ? player->gameObject() : nullptr;
    if (playerObject != nullptr) {
        if (auto* kit = playerObject->GetComponent<WeaponKitMovement>()) {
            kit->setEnabled(false);
        }
        if (auto* body = playerObject->GetComponent<Rigidbody>()) {
            body->setIsKinematic(true);
            body->setVelocity(glm::vec3(0.0f));
        }
    }

    Camera* camera = Camera::main();
    const Ref<Transform> view = camera != nullptr ? camera->transform() : nullptr;
    HoldView(view.get(), playerObject);
    // The start pose is read after HoldView, when the look and crouch components can no longer
    // change it under the interpolation.
    const glm::quat startRotation = view ? view->localRotation() : glm::quat(1, 0, 0, 0);
    const glm::vec3 startPosition = view ? view->localPosition() : glm::vec3(0.0f);
    // The end rotation is a pure pitch in the parent's space: any yaw or roll in the camera's own
    // local rotation is eased away, while the parent's heading stays.
    const glm::quat endRotation = Rotation::AngleAxis(kEndPitch, {1.0f, 0.0f, 0.0f});
    const glm::vec3 endPosition = startPosition + kSink;

    Time::setTimeScale(kSlowMotion);
    float t = 0.0f;
    while (t < 1.0f) {
        // Unscaled time keeps the move at kMoveSeconds of real time; scaled time at half speed
        // would stretch it to four seconds. A frame of 0.02 s adds 0.01 to t, so the move takes
        // about 100 frames.
        t += Time::unscaledDeltaTime() / kMoveSeconds;
        if (Transform* moved = view.get()) {
            // The last step lands on the end pose itself, not on an interpolation's rounding.
            if (t >= 1.0f) {
                moved->setLocalRotation(endRotation);
                moved->setLocalPosition(endPosition);
            } else {
                moved->setLocalRotation(Rotation::Slerp(startRotation, endRotation, t));
                moved->setLocalPosition(startPosition + (endPosition - startPosition) * t);
            }
        }
        co_await NextFrame{};
    }
    // Normal speed returns before the fade and the final wait, so both run at their full pace.
    Time::setTimeScale(1.0f);

    GameManager* level = GameManager::Instance.get();
    const Ref<Image> fade = level != nullptr ? level->fadeImage : nullptr;
    if (fade) {
        const glm::vec4 colour = fade->color;
        // f is the image's alpha and also the seconds since the fade began, so the fade lasts
        // about one second; the image keeps its own red, green and blue.
        for (float f = 0.0f; f < 1.0f;) {
            if (Image* image = fade.get()) {
                image->color = glm::vec4(colour.r, colour.g, colour.b, f);
            }
            co_await NextFrame{};
            f += Time::deltaTime();
        }
    }
    co_await WaitForSeconds{kAfterFade};

    // The level still ends as completed, with the next level saved, but the card says the shift
    // was overrun; a shift already failed by a verdict stays failed.
    if (GameManager* after = GameManager::Instance.get()) {
        after->CompleteShift(ShiftState::Overrun);
    } else {
        // Without a controller there is no shift to complete, but the next level is still saved.
        SaveNextLevelProgress();
    }
}
