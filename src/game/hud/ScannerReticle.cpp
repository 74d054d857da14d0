/*
 * Shows the reticle while the level allows crosshairs and a device is active. Start gathers the
 * scene's GunShootCloth components once, and LateUpdate checks them again each frame.
 */
#include "game/hud/ScannerReticle.h"

#include "game/checkpoint/GunShootCloth.h"
#include "game/level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

REFLECT_BEGIN(ScannerReticle, Behaviour) {
    t.Field("reticle", &ScannerReticle::reticle);
}

void ScannerReticle::Start() {
    // The true takes in inactive objects: a device put away at the start may be taken up later,
    // and the search is not repeated.
    for (GunShootCloth* device :
         SceneManager::GetActiveScene().FindObjectsOfType<GunShootCloth>(true)) {
        devices_.emplace_back(device);
    }
}

bool ScannerReticle::DeviceInHand() const {
    for (const Ref<GunShootCloth>& device : devices_) {
        if (device && device->gameObject()->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

// Late, as the gun's crosshair: after this frame's switch of devices.
void ScannerReticle::LateUpdate() {
    if (!reticle) {
        return;
    }
    const GameManager* level = GameManager::Instance.get();
    // With no GameManager the reticle stays hidden.
    const bool drawn = level != nullptr && level->showCrosshair && DeviceInHand();
    if (reticle->enabled() != drawn) {
        reticle->setEnabled(drawn);
    }
}
