// Trigger overlaps: found after each step with Bullet's exact narrow phase, compared with the
// previous step's, and reported to both sides.
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/backend/BulletPhysics.h"
#include "platform/physics/backend/BulletTypes.h"

#include <algorithm>

namespace {

// Whether `object` can come into a trigger that has not moved: bodies and characters, and
// static colliders that have moved before.
bool Moves(const btCollisionObject& object) {
    if (!object.isStaticObject()) {
        return true;
    }
    const auto* proxy = static_cast<const ColliderProxy*>(object.getUserPointer());
    return proxy != nullptr && proxy->mobile;
}

// The colliders that overlap one trigger: all of them, or only those that move. Contacts at a
// positive distance are near misses that Bullet reports within its margins; only real
// overlaps count. Still colliders found in a full test are also kept with the trigger.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const btCollisionObject& self, ColliderProxy& trigger, bool onlyMoving,
                     std::vector<TriggerOverlap>& found)
        : self_(self), trigger_(trigger), onlyMoving_(onlyMoving), found_(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& other = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return (!onlyMoving_ || Moves(other)) &&
               GroupsTouch(LayerBit(trigger_.layer), proxy->m_collisionFilterGroup);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() >= 0.0f) {
            return 0;
        }
        const btCollisionObjectWrapper* other = a->getCollisionObject() == &self_ ? b : a;
        ColliderProxy* proxy = ProxyOf(other);
        if (proxy != nullptr && !SameOwner(trigger_, *proxy)) {
            const TriggerOverlap overlap{PairKey(trigger_.id, proxy->id), trigger_.collider,
                                         proxy->collider};
            found_.push_back(overlap);
            if (!Moves(*other->getCollisionObject())) {
                trigger_.stillOverlaps.push_back(overlap);
            }
        }
        return 0;
    }

    const btCollisionObject& self_;
    ColliderProxy& trigger_;
    bool onlyMoving_;
    std::vector<TriggerOverlap>& found_;
};

// The hooks run on every component of `target`, disabled ones included (so that a trigger can
// switch a script on). They stop as soon as either object is gone.
template <class Hook>
void CallHooks(const Ref<GameObject>& target, const Ref<Collider>& other, Hook hook) {
    for (std::size_t i = 0;; ++i) {
        GameObject* object = target.get();
        Collider* collider = other.get();
        if (object == nullptr || collider == nullptr || i >= object->components().size()) {
            return;
        }
        hook(*object->components()[i], collider);
    }
}

template <class Hook>
void Notify(const Ref<Collider>& self, const Ref<Collider>& other, Hook hook) {
    Collider* collider = self.get();
    if (collider == nullptr) {
        return;
    }
    const Ref<GameObject> object = collider->gameObject();
    Ref<GameObject> bodyObject;
    if (Rigidbody* body = collider->attachedRigidbody()) {
        if (body->gameObject() != collider->gameObject()) {
            bodyObject = body->gameObject();
        }
    }
    CallHooks(object, other, hook);
    CallHooks(bodyObject, other, hook);
}

} // namespace

void BulletPhysics::UpdateTriggers() {
    found_.clear();
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        ColliderProxy& proxy = *proxies_[i];
        if (proxy.standaloneTrigger()) {
            CollectOverlaps(proxy);
        }
    }
    const auto byKey = [](const TriggerOverlap& x, const TriggerOverlap& y) {
        return x.key < y.key;
    };
    const auto sameKey = [](const TriggerOverlap& x, const TriggerOverlap& y) {
        return x.key == y.key;
    };
    std::sort(found_.begin(), found_.end(), byKey);
    found_.erase(std::unique(found_.begin(), found_.end(), sameKey), found_.end());

    // Both lists are sorted by key: one walk tells the pairs that ended from those that began.
    nextPairs_.clear();
    enters_.clear();
    exits_.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key)) {
            if (pairs_[i].entered != 0) {
                exits_.push_back({pairs_[i].key, pairs_[i].a, pairs_[i].b, pairs_[i].entered});
            }
            ++i;
        } else if (i == pairs_.size() || found_[j].key < pairs_[i].key) {
            nextPairs_.push_back(found_[j]);
            enters_.push_back({found_[j].key, found_[j].a, found_[j].b});
            ++j;
        } else {
            nextPairs_.push_back(pairs_[i]);
            ++i;
            ++j;
        }
    }
    pairs_.swap(nextPairs_);

    Dispatch(exits_, TriggerHook::Exit);
    for (std::size_t k = 0; k < enters_.size(); ++k) {
        Enter(enters_[k].key);
    }
}

void BulletPhysics::Enter(std::uint64_t key) {
    // The pair is looked up again before each side: a hook may have removed a collider, and
    // with it the pair (reporting its exit to the sides already entered).
    for (const std::uint8_t side : {kSideA, kSideB}) {
        const auto pair =
            std::lower_bound(pairs_.begin(), pairs_.end(), key,
                             [](const TriggerOverlap& p, std::uint64_t k) { return p.key < k; });
        if (pair == pairs_.end() || pair->key != key || (pair->entered & side) != 0) {
            return;
        }
        pair->entered |= side;
        const TriggerEvent event{key, pair->a, pair->b, side};
        Report(event, TriggerHook::Enter);
    }
}

void BulletPhysics::CollectOverlaps(ColliderProxy& trigger) {
    // Still colliders cannot have come or gone unless the trigger or the still set changed;
    // then everything is tested again, else only what moves, and the still overlaps carry on.
    const bool stillHold = trigger.stillValid && trigger.stillEpoch == stillEpoch_;
    if (stillHold) {
        found_.insert(found_.end(), trigger.stillOverlaps.begin(), trigger.stillOverlaps.end());
    } else {
        trigger.stillOverlaps.clear();
        trigger.stillValid = true;
        trigger.stillEpoch = stillEpoch_;
    }
    OverlapCollector collector(*trigger.object, trigger, stillHold, found_);
    world_->contactTest(trigger.object.get(), collector);
}

void BulletPhysics::NoteStandaloneChange(ColliderProxy& proxy, bool moved) {
    if (proxy.built.trigger) {
        proxy.stillValid = false;
    } else if (!proxy.isCharacter && !proxy.mobile) {
        // A move takes the collider out of the still set for good; any other change is a
        // change to that set.
        proxy.mobile = moved;
        ++stillEpoch_;
    }
}

void BulletPhysics::TakePairsOf(const ColliderProxy& proxy, std::vector<TriggerEvent>& exits) {
    const auto involves = [&](const TriggerOverlap& pair) {
        return static_cast<std::uint32_t>(pair.key >> 32) == proxy.id ||
               static_cast<std::uint32_t>(pair.key) == proxy.id;
    };
    for (const TriggerOverlap& pair : pairs_) {
        if (pair.entered != 0 && involves(pair)) {
            exits.push_back({pair.key, pair.a, pair.b, pair.entered});
        }
    }
    std::erase_if(pairs_, involves);
}

void BulletPhysics::Dispatch(const std::vector<TriggerEvent>& events, TriggerHook hook) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        Report(events[i], hook);
    }
}

void BulletPhysics::Report(TriggerEvent event, TriggerHook hook) {
    const auto call = [hook](Component& c, Collider* other) {
        if (hook == TriggerHook::Enter) {
            c.OnTriggerEnter(other);
        } else {
            c.OnTriggerExit(other);
        }
    };
    if ((event.sides & kSideA) != 0) {
        Notify(event.a, event.b, call);
    }
    if ((event.sides & kSideB) != 0) {
        Notify(event.b, event.a, call);
    }
}
