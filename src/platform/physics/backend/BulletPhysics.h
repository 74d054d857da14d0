// The physics world on Bullet: the colliders, bodies and character controllers of the running
// scene, stepped by the runtime in fixed steps. Physics and the physics components reach it
// through PhysicsSystem only; Bullet's own types stay in the backend's sources (BulletTypes.h).
// Each collider and body has a record here (a proxy), found by its handle; the proxies' states
// and their transitions are written down in BulletTypes.h.
//
// Poses: before every step (and before queries while autoSyncTransforms is on) each collider
// and body that moved, turned, was rescaled or re-parented since it was last seen is brought up
// to date; after the step moving bodies write their poses back to their transforms. A sync
// skips that pass while no transform, layer, collider or body setting has changed and no
// collider or body has joined or left since the last one. When only transforms changed, it
// looks at just the colliders and bodies above which one of them sits: the run lists the
// transforms that changed, and the world keeps, for each transform, who watches it.
//
// Triggers: after every step each trigger is tested, with exact shapes, against what moves
// (bodies, characters, static colliders that have moved before); its overlaps with colliders
// that never moved are kept from its last full test, which is taken again whenever it or any
// of those changes. A pair of a trigger and any other collider reports OnTriggerEnter /
// OnTriggerExit to every component of both objects (and of the objects of their rigidbodies),
// static pairs included. When a collider leaves the world (disabled, its object deactivated or
// destroyed) the exits of its overlaps are reported at once, from its OnDisable, while both sides
// are still whole.
#pragma once

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/backend/HandleTable.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class btDbvtBroadphase;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class GameObject;
class Transform;
struct BodyProxy;
struct BuiltFrom;
struct ColliderProxy;
struct PairFilter;
struct TriggerEvent;
struct TriggerOverlap;

class BulletPhysics final : public PhysicsSystem {
public:
    BulletPhysics();
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    void FixedStep(float step) override;
    void SceneTeardown() override;

    // ---- membership ----
    ColliderHandle AddCollider(Collider& collider) override;
    void RemoveCollider(ColliderHandle handle) override;
    bool Holds(ColliderHandle handle) const override {
        return colliderHandles_.Find(handle) != nullptr;
    }
    BodyHandle AddBody(Rigidbody& rigidbody, const BodyMotion& motion) override;
    std::optional<BodyMotion> RemoveBody(BodyHandle handle) override;
    bool Holds(BodyHandle handle) const override { return bodyHandles_.Find(handle) != nullptr; }

    // ---- bodies ----
    BodyMotion Motion(BodyHandle handle) const override;
    void SetVelocity(BodyHandle handle, glm::vec3 value) override;
    void SetAngularVelocity(BodyHandle handle, glm::vec3 value) override;
    bool IsSleeping(BodyHandle handle) const override;
    void AddForce(BodyHandle handle, glm::vec3 force, ForceMode mode) override;
    void MovePosition(BodyHandle handle, glm::vec3 position) override;
    void MoveRotation(BodyHandle handle, glm::quat rotation) override;

    // ---- colliders, queries and character moves ----
    std::optional<Bounds> BoundsOf(ColliderHandle handle) override;
    std::optional<CharacterMove> MoveCharacter(ColliderHandle handle, glm::vec3 motion) override;
    bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                 std::uint32_t layerMask, QueryTriggerInteraction triggers) override;
    void SyncTransforms() override;

    // ---- settings ----
    glm::vec3 gravity() const override { return gravity_; }
    void setGravity(glm::vec3 value) override;

    // Bullet's world, for backend code and benchmarks.
    btDiscreteDynamicsWorld& bulletWorld() const { return *world_; }

private:
    enum class TriggerHook { Enter, Exit };

    // syncing (BulletPhysics.cpp)
    void SyncAll();
    // SyncAll, unless nothing it looks at has changed since the last one.
    void SyncIfNeeded();
    bool InSync() const;
    // Syncs what watches the transforms listed as changed since the last sync, and the pending
    // colliders; for use when nothing but transforms changed.
    void SyncMoved();
    // Notes who watches which transform, after its chain was stored.
    void Watch(ColliderProxy& proxy);
    void Watch(BodyProxy& body);
    void Unwatch(ColliderProxy& proxy);
    void Unwatch(BodyProxy& body);
    void StoreChain(ColliderProxy& proxy);
    void StoreChain(BodyProxy& body);
    // Puts a collider that a sync must retry (Unbuilt, Unplaced) on the pending list.
    void ListPending(ColliderProxy& proxy);
    void ListIfPending(ColliderProxy& proxy);
    void SyncBody(BodyProxy& body);
    // `resolve`: look up the body it moves with again, whatever its transforms say.
    void SyncCollider(ColliderProxy& proxy, bool resolve);
    void ResolveAttachment(ColliderProxy& proxy);
    void Rebuild(ColliderProxy& proxy, const BuiltFrom& from);
    void Place(ColliderProxy& proxy);
    void Unplace(ColliderProxy& proxy);
    void UpdatePose(ColliderProxy& proxy);
    void UpdateLayer(ColliderProxy& proxy);
    const Transform* ChainStop(const ColliderProxy& proxy) const;
    void FinishBodies();
    void FinishBody(BodyProxy& body);
    void ApplySettings(BodyProxy& body);
    void ApplyTargets();
    void WriteBack();
    void WakeBodiesNear(const ColliderProxy& proxy);
    void RebalanceIfGrown();
    void DetachAll(BodyProxy& body);
    void Clear();

    // triggers (BulletTriggers.cpp)
    void UpdateTriggers();
    void Enter(std::uint64_t key);
    void CollectOverlaps(ColliderProxy& trigger);
    // The bookkeeping of what triggers must test again, on each change of a standalone
    // collider's place in the world.
    void NoteStandaloneChange(ColliderProxy& proxy, bool moved);
    void TakePairsOf(const ColliderProxy& proxy, std::vector<TriggerEvent>& exits);
    void Dispatch(const std::vector<TriggerEvent>& events, TriggerHook hook);
    // Takes the event by value: the hooks it calls may change the lists it came from.
    static void Report(TriggerEvent event, TriggerHook hook);

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<PairFilter> pairFilter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    // The records, owned here in no order, and found by handle.
    std::vector<std::unique_ptr<ColliderProxy>> proxies_;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    HandleTable<ColliderHandle, ColliderProxy> colliderHandles_;
    HandleTable<BodyHandle, BodyProxy> bodyHandles_;
    std::uint32_t nextProxyId_ = 1;
    bool attachmentsDirty_ = false;
    // The change counters as of the last full sync, and whether a collider or body joined or
    // left since.
    std::uint64_t syncedTransforms_ = 0;
    std::uint64_t syncedSettings_ = 0;
    std::uint64_t syncedLayers_ = 0;
    bool membersChanged_ = true;
    // Who watches each transform: the colliders and bodies whose stored chain holds it.
    struct Watcher {
        ColliderProxy* collider = nullptr;
        BodyProxy* body = nullptr;
    };
    std::unordered_map<const Transform*, std::vector<Watcher>> watchers_;
    std::vector<ColliderProxy*> pending_;
    // Scratch lists of a partial sync, kept to reuse their storage.
    std::vector<const Transform*> moved_;
    std::vector<ColliderProxy*> movedColliders_;
    std::vector<BodyProxy*> movedBodies_;
    std::uint64_t syncMark_ = 0;
    // Objects put into the world since its boxes' trees were last rebalanced.
    int placedSinceRebalance_ = 0;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    bool warnedBadRay_ = false;

    // Overlapping pairs by key (sorted), and the per-step scratch lists, kept to reuse their
    // storage.
    std::vector<TriggerOverlap> pairs_;
    std::vector<TriggerOverlap> nextPairs_;
    std::vector<TriggerOverlap> found_;
    std::vector<TriggerEvent> enters_;
    std::vector<TriggerEvent> exits_;
    // Counts the changes to the set of still colliders (placed, taken out, first moved, layer).
    std::uint64_t stillEpoch_ = 1;
};
