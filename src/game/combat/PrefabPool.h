// Copies of a shot's short-lived objects (projectiles, muzzle flashes, tracers, impact marks),
// made when the level starts and handed out in turn, so that firing makes no objects.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Prefab.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class GunScript;

// A copy taken from the pool is the prefab's object as Instantiate makes it: its name, its
// components, placed and parented as asked, and its Lifetime counts from the take. It goes back
// (inactive, under the pool) when its time is up or when it is put away; a reference kept to it
// then reads an inactive object instead of an empty one. Each prefab's copies are a ring: when
// every copy of a prefab is out, the one out longest is taken back early for the new shot.
class PrefabPool : public Behaviour {
    REFLECT_COMPONENT(PrefabPool)
public:
    static inline Ref<PrefabPool> Instance;

    // The most copies of one prefab; impact marks that outlive this many later shots of their
    // kind go early.
    std::int32_t mostCopies = 24;
    // The held fire the pool is sized for, in shots a second, when the scene's guns are slower.
    float fastestFire = 10.0f;

    // A copy of `prefab` at `position` and `rotation` under `parent`: from the pool when it
    // holds that prefab, otherwise a new instance.
    static GameObject* Spawn(const AssetRef<Prefab>& prefab, glm::vec3 position, glm::quat rotation,
                             Transform* parent = nullptr);
    // Puts `object` away `delay` seconds of game time from now, at the end of a frame: a pooled
    // copy goes back to its pool, any other object is destroyed. The earliest request wins.
    static void Despawn(GameObject* object, float delay = 0.0f);

    // Makes the copies of `prefab` that held fire keeps out at once when each is out for
    // `outSeconds` (below zero: for the prefab's Lifetime). A prefab already held is left as it is.
    void Hold(const AssetRef<Prefab>& prefab, float outSeconds);
    // Makes the copies for what `gun` fires: its projectile, flashes and tracer, and the
    // projectile's impact marks.
    void HoldFor(const GunScript& gun);

    // For tests and tools: copies held of `prefab`, and those of them out.
    int heldCount(const Prefab* prefab) const;
    int outCount(const Prefab* prefab) const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Copy {
        Ref<GameObject> object;
        double due = 0.0; // when an out copy goes back
        bool out = false;
    };
    struct Shelf {
        AssetRef<Prefab> prefab;
        std::vector<Copy> copies;
        std::size_t next = 0;   // the next copy taken: the one out longest
        glm::vec3 scale{1.0f};  // the prefab's own scale, given back with each take
        float lifetime = -1.0f; // of the prefab's Lifetime; below zero without one
    };

    Shelf* ShelfOf(const Prefab* prefab);
    const Shelf* ShelfOf(const Prefab* prefab) const;
    Copy* CopyOf(const GameObject& object);
    GameObject* MakeCopy(Shelf& shelf);
    GameObject* Take(Shelf& shelf, glm::vec3 position, glm::quat rotation, Transform* parent);
    void PutBack(Copy& copy);
    int CopiesFor(float seconds) const;

    std::vector<Shelf> shelves_;
};
