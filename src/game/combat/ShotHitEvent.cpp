#include "game/combat/ShotHitEvent.h"

#include "game/combat/ObjectHealth.h"

#include <algorithm>

bool ShotHit::HitZombie() const {
    return health != nullptr && health->materialType == MaterialType::Zombie;
}

std::vector<ShotHitListener*>& ShotHitEvent::Listeners() {
    // Room for the HUD's and the world's listeners up front: joining at a scene's load must not
    // be what makes a later shot allocate.
    static std::vector<ShotHitListener*> listeners = [] {
        std::vector<ShotHitListener*> made;
        made.reserve(8);
        return made;
    }();
    return listeners;
}

void ShotHitEvent::Add(ShotHitListener* listener) {
    auto& listeners = Listeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void ShotHitEvent::Remove(ShotHitListener* listener) {
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void ShotHitEvent::Raise(const ShotHit& hit) {
    // By index: a listener may leave (its object switched off) while the hit is told.
    auto& listeners = Listeners();
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        listeners[i]->OnShotHit(hit);
    }
}

std::size_t ShotHitEvent::listenerCount() {
    return Listeners().size();
}
