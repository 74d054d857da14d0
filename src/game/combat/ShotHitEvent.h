// Tells whoever shows a shot's effect (the crosshair's hit marker, the flesh impact) that a shot
// of the guard's weapon hit something with a health, and where. It reports; it decides nothing.
#pragma once

#include <glm/glm.hpp>

#include <vector>

class ObjectHealth;

struct ShotHit {
    ObjectHealth* health = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 0.0f, -1.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // the way the shot travelled
    bool killed = false;                   // this very hit took the health to 0 or below

    // A zombie's flesh, not a crate or a barrel: what the hit marker and the blood answer to.
    bool HitZombie() const;
};

class ShotHitListener {
public:
    virtual void OnShotHit(const ShotHit& hit) = 0;

protected:
    ~ShotHitListener() = default;
};

class ShotHitEvent {
public:
    // Listeners join while enabled; a listener that is already in is not added twice.
    static void Add(ShotHitListener* listener);
    static void Remove(ShotHitListener* listener);
    static void Raise(const ShotHit& hit);
    static std::size_t listenerCount();

private:
    static std::vector<ShotHitListener*>& Listeners();
};
