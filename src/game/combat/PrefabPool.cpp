/*
 * Keeps ready-made copies of the prefabs that guns spawn, so that a shot reuses objects instead of
 * creating them. Start finds the scene's guns and fills one shelf per prefab, sized by how long a
 * copy stays out and how fast the guns fire. Spawn takes the next copy from a shelf and Despawn
 * only moves its due time forward; LateUpdate puts back the copies that are due. Prefabs without a
 * shelf, or a scene without a pool, fall back to Instantiate and Destroy, so callers use the same
 * two calls either way.
 */
#include "game/combat/PrefabPool.h"

#include "game/combat/BulletScript.h"
#include "game/combat/GunScript.h"
#include "game/combat/Lifetime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/Objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Infinity fails the due test in LateUpdate, yet loses to any finite time in Despawn's min.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Copies beyond what the fire rate keeps out at once: the frame a copy goes back may be the
// frame the next shot wants one.
constexpr int kSpareCopies = 2;
} // namespace

REFLECT_BEGIN(PrefabPool, Behaviour) {
    t.Field("mostCopies", &PrefabPool::mostCopies);
    t.Field("fastestFire", &PrefabPool::fastestFire);
}

void PrefabPool::Awake() {
    Instance = this;
}

void PrefabPool::OnDestroy() {
    // If another pool has woken since and taken over Instance, destroying this one must not clear
    // it.
    if (Instance.get() == this) {
        Instance = nullptr;
    }
}

void PrefabPool::Start() {
    const auto guns = gameObject()->scene()->FindObjectsOfType<GunScript>(true);
    // The fastest rate has to be known before the first HoldFor, because a shelf is sized once,
    // when it is made.
    for (const GunScript* gun : guns) {
        fastestFire = std::max(fastestFire, gun->shotsPerSecond);
    }
    for (const GunScript* gun : guns) {
        HoldFor(*gun);
    }
}

void PrefabPool::HoldFor(const GunScript& gun) {
    Hold(gun.bulletPrefab, BulletScript::kLifetime);
    const std::size_t flashes =
        std::min(gun.muzzleFlashes.size(), static_cast<std::size_t>(GunScript::kFlashChoices));
    for (std::size_t i = 0; i < flashes; ++i) {
        Hold(gun.muzzleFlashes[i], gun.muzzleFlashTime);
    }
    Hold(gun.tracerPrefab, gun.tracerTime);
    // The impact effects are read from a BulletScript on a real copy, so the bullet's shelf must
    // be filled first. Without one the marks get no shelves here.
    const Shelf* bullets = gun.bulletPrefab ? ShelfOf(gun.bulletPrefab.get()) : nullptr;
    if (bullets == nullptr || bullets->copies.empty() || !bullets->copies.front().object) {
        return;
    }
    const auto* bullet = bullets->copies.front().object->GetComponent<BulletScript>();
    if (bullet == nullptr) {
        return;
    }
    for (const MaterialType material :
         {MaterialType::Wood, MaterialType::Metal, MaterialType::Barrel, MaterialType::Skin,
          MaterialType::Stone, MaterialType::Wall}) {
        // A mark is out for its Lifetime.
        Hold(bullet->EffectFor(material), -1.0f);
    }
}

int PrefabPool::CopiesFor(float seconds) const {
    // With fastestFire at 10, a flash out for 0.05 s needs ceil(0.5) = 1 copy, plus 2 spare makes
    // 3. A mark out for 5 s would need 52, which mostCopies may cut down.
    const int out = static_cast<int>(std::ceil(std::max(seconds, 0.0f) * fastestFire));
    return std::clamp(out + kSpareCopies, 1, std::max(mostCopies, 1));
}

void PrefabPool::Hold(const AssetRef<Prefab>& prefab, float outSeconds) {
    // A prefab shared by several guns or flashes keeps its first shelf, and the size it got then.
    if (!prefab || ShelfOf(prefab.get()) != nullptr) {
        return;
    }
    Shelf& shelf = shelves_.emplace_back();
    shelf.prefab = prefab;
    // Made before the count is known, since the scale and the Lifetime that set the count are read
    // from it.
    GameObject* first = MakeCopy(shelf);
    if (first == nullptr) {
        // Leaves no empty shelf behind, so Spawn instantiates this prefab instead.
        shelves_.pop_back();
        return;
    }
    shelf.scale = first->transform()->localScale();
    if (const auto* lifetime = first->GetComponent<Lifetime>()) {
        shelf.lifetime = lifetime->seconds;
    }
    // A negative outSeconds means that the copy stays out for its own Lifetime.
    const int copies = CopiesFor(outSeconds < 0.0f ? std::max(shelf.lifetime, 0.0f) : outSeconds);
    shelf.copies.reserve(static_cast<std::size_t>(copies));
    shelf.copies.push_back({first});
    while (static_cast<int>(shelf.copies.size()) < copies) {
        GameObject* made = MakeCopy(shelf);
        if (made == nullptr) {
            break;
        }
        shelf.copies.push_back({made});
    }
}

GameObject* PrefabPool::MakeCopy(Shelf& shelf) {
    GameObject* made = Instantiate(shelf.prefab, transform());
    if (made != nullptr) {
        // Woken once, as Instantiate wakes it, then put away until a shot takes it.
        made->SetActive(false);
    }
    return made;
}

GameObject* PrefabPool::Spawn(const AssetRef<Prefab>& prefab, glm::vec3 position,
                              glm::quat rotation, Transform* parent) {
    if (!prefab) {
        return nullptr;
    }
    if (PrefabPool* pool = Instance.get()) {
        if (Shelf* shelf = pool->ShelfOf(prefab.get());
            shelf != nullptr && !shelf->copies.empty()) {
            return pool->Take(*shelf, position, rotation, parent);
        }
    }
    return Instantiate(prefab, position, rotation, parent);
}

GameObject* PrefabPool::Take(Shelf& shelf, glm::vec3 position, glm::quat rotation,
                             Transform* parent) {
    // Copies are taken in a ring, so this is the one taken longest ago. If it is still out it is
    // cut short, and the shelf never grows.
    Copy& copy = shelf.copies[shelf.next];
    shelf.next = (shelf.next + 1) % shelf.copies.size();
    if (!copy.object) {
        // Gone with what it was parented to (a broken crate); made again.
        copy = {MakeCopy(shelf)};
        if (!copy.object) {
            return nullptr;
        }
    }
    GameObject* object = copy.object.get();
    if (copy.out) {
        object->SetActive(false); // taken back early: it starts over
    }
    Transform* root = object->transform();
    // Parented before the pose is set, so that the new parent cannot shift the position and
    // rotation given by the caller.
    root->SetParent(parent, false);
    root->setLocalScale(shelf.scale);
    root->setPosition(position);
    root->setRotation(rotation);
    copy.out = true;
    // Restarted on every take, so a reused mark gets its full time again.
    copy.due = shelf.lifetime >= 0.0f ? Time::timeAsDouble() + shelf.lifetime : kNever;
    // Woken last, so that its components start at the right place and a Despawn they call finds
    // the copy marked as out.
    object->SetActive(true);
    return object;
}

void PrefabPool::Despawn(GameObject* object, float delay) {
    if (object == nullptr) {
        return;
    }
    if (PrefabPool* pool = Instance.get()) {
        if (Copy* copy = pool->CopyOf(*object)) {
            if (copy->out) {
                // The due time can only come nearer: taken at 10 s with a 2 s lifetime it is 12, a
                // delay of 0.05 makes it 10.05, and a later call with 5 changes nothing.
                copy->due = std::min(copy->due, Time::timeAsDouble() + std::max(delay, 0.0f));
            }
            // Pooled copies are never passed to Destroy, and a second Despawn of one already put
            // back does nothing.
            return;
        }
    }
    Destroy(object, delay);
}

void PrefabPool::LateUpdate() {
    const double now = Time::timeAsDouble();
    for (Shelf& shelf : shelves_) {
        for (Copy& copy : shelf.copies) {
            // Even a delay of 0 waits for this check, so a copy is not switched off inside the
            // Despawn call.
            if (copy.out && copy.due <= now) {
                PutBack(copy);
            }
        }
    }
}

void PrefabPool::PutBack(Copy& copy) {
    copy.out = false;
    if (GameObject* object = copy.object.get()) {
        object->SetActive(false);
        // Back under the pool, so that it is not destroyed along with whatever it was parented to.
        object->transform()->SetParent(transform(), false);
    }
}

PrefabPool::Copy* PrefabPool::CopyOf(const GameObject& object) {
    for (Shelf& shelf : shelves_) {
        for (Copy& copy : shelf.copies) {
            // Matches only the root object of a copy; a child passed to Despawn would count as
            // unpooled and be destroyed.
            if (copy.object.get() == &object) {
                return &copy;
            }
        }
    }
    return nullptr;
}

PrefabPool::Shelf* PrefabPool::ShelfOf(const Prefab* prefab) {
    for (Shelf& shelf : shelves_) {
        if (shelf.prefab.get() == prefab) {
            return &shelf;
        }
    }
    return nullptr;
}

const PrefabPool::Shelf* PrefabPool::ShelfOf(const Prefab* prefab) const {
    // The search changes nothing, and the result is handed out as const again.
    return const_cast<PrefabPool*>(this)->ShelfOf(prefab);
}

int PrefabPool::heldCount(const Prefab* prefab) const {
    const Shelf* shelf = ShelfOf(prefab);
    // Counts slots, including one whose object has been destroyed and not yet made again; outCount
    // leaves those out.
    return shelf != nullptr ? static_cast<int>(shelf->copies.size()) : 0;
}

int PrefabPool::outCount(const Prefab* prefab) const {
    const Shelf* shelf = ShelfOf(prefab);
    if (shelf == nullptr) {
        return 0;
    }
    return static_cast<int>(std::count_if(shelf->copies.begin(), shelf->copies.end(),
                                          [](const Copy& c) { return c.out && c.object; }));
}
