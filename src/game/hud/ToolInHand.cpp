/*
 * Chooses whether the gun or the inspection devices are drawn, by switching their renderers and
 * particle systems while the objects stay active. Start gathers the parts of both sides;
 * LateUpdate weighs the gun's state, the fire button and the beam's last hit, and calls Draw when
 * the choice changes. gunDrawn_ records that choice, so it has to change together with the parts.
 */
#include "game/hud/ToolInHand.h"

#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/QueueManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

REFLECT_BEGIN(ToolInHand, Behaviour) {
    t.Field("movement", &ToolInHand::movement);
    t.Field("weapons", &ToolInHand::weapons);
    t.Field("gunHoldAfterShot", &ToolInHand::gunHoldAfterShot);
    t.Field("gunDrawn", &ToolInHand::gunDrawn_);
}

namespace {
const std::string kFire = "Fire1";
} // namespace

// Inactive children are included, so the parts of a tool put away at the start are known when it
// comes out. Parts added under the root after Start are not switched.
void ToolInHand::CollectParts(const GameObject& root, std::vector<Ref<Behaviour>>& into) {
    for (Renderer* renderer : root.GetComponentsInChildren<Renderer>(true)) {
        into.emplace_back(renderer);
    }
    for (ParticleSystem* system : root.GetComponentsInChildren<ParticleSystem>(true)) {
        into.emplace_back(system);
    }
}

void ToolInHand::Start() {
    if (!movement) {
        movement = GetComponent<FirstPersonMovement>();
    }
    if (!weapons) {
        weapons = SceneManager::GetActiveScene().FindObjectOfType<WeaponInventory>(true);
    }
    if (weapons) {
        CollectParts(*weapons->gameObject(), gunParts_);
    }
    if (movement) {
        for (const Ref<GameObject>& device : movement->PlayerDevices) {
            if (device) {
                CollectParts(*device, deviceParts_);
            }
        }
    }
}

bool ToolInHand::GunUp() const {
    return weapons && weapons->gameObject()->activeInHierarchy();
}

bool ToolInHand::BeamOnThePersonInside() const {
    const QueueManager* queue = QueueManager::instance.get();
    const CharacterAI* inside = queue != nullptr ? queue->InsideCharacter() : nullptr;
    if (!movement || inside == nullptr) {
        return false;
    }
    for (const Ref<GameObject>& device : movement->PlayerDevices) {
        if (!device || !device->activeInHierarchy()) {
            continue;
        }
        const GunShootCloth* beam = device->GetComponent<GunShootCloth>();
        // The hit counts only if the renderer's owner is the very CharacterAI inside; a beam on
        // anyone else leaves the gun drawn.
        if (beam != nullptr && beam->isActiveAndEnabled() && beam->hasLastHit &&
            beam->lastRenderer &&
            beam->lastRenderer->gameObject()->GetComponentInParent<CharacterAI>() == inside) {
            return true;
        }
    }
    return false;
}

void ToolInHand::LateUpdate() {
    if (!GunUp()) {
        // The devices get the view back once; after that their parts are left alone until the gun
        // is up again.
        if (gunDrawn_) {
            Draw(false);
        }
        return;
    }
    // Holding the button keeps moving lastShot_ forward, so the hold time runs from the release.
    // Released at 10.0 with a hold of 1, the gun is still kept at 10.9; from 11.0 the beam
    // decides. The starting value of -1000 keeps a fresh level from counting as just fired.
    if (Input::GetButton(kFire)) {
        lastShot_ = Time::time();
    }
    const bool firedLately = Time::time() - lastShot_ < gunHoldAfterShot;
    const bool gun = firedLately || !BeamOnThePersonInside();
    if (gun != gunDrawn_) {
        Draw(gun);
    }
}

void ToolInHand::Draw(bool gun) {
    gunDrawn_ = gun;
    SetDrawn(deviceParts_, !gun);
    SetDrawn(gunParts_, gun);
}

void ToolInHand::SetDrawn(const std::vector<Ref<Behaviour>>& parts, bool drawn) {
    for (const Ref<Behaviour>& part : parts) {
        if (part && part->enabled() != drawn) {
            part->setEnabled(drawn);
        }
    }
}
