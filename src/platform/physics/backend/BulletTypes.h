// The Bullet side of colliders and bodies, shared by the backend's sources only: the records
// the world keeps per collider and per body, and conversions between GLM and Bullet.
#pragma once

#include "platform/core/Layers.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsHandle.h"
#include "platform/physics/backend/BulletPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameObject;
class Rigidbody;
class Transform;
struct BodyProxy;

inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Equal bit for bit: edits are noticed, and a NaN that stays put is not taken for a change.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// The broadphase filter group of an object on `layer`: the layer's bit.
inline int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}

// Whether objects in two broadphase groups (their layers' bits) may touch.
inline bool GroupsTouch(int a, int b) {
    return (Layers::CollisionMask(static_cast<std::uint32_t>(a)) & static_cast<std::uint32_t>(b)) !=
           0;
}

// A transform and its ancestors as they were last seen: a cheap way to notice that any of them
// moved, turned, was rescaled or was re-parented.
class PoseChain {
public:
    enum class Change { None, Pose, Structure };
    // Compares the links from `from` up to (not including) `stop`, or to the root.
    Change Compare(const Transform* from, const Transform* stop) const;
    void Store(const Transform* from, const Transform* stop);
    // The transforms of the links as last stored, from the first up.
    std::size_t size() const { return links_.size(); }
    const Transform* transformAt(std::size_t i) const { return links_[i].transform; }

private:
    struct Link {
        const Transform* transform;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    std::vector<Link> links_;
};

// A collider's shape after its object's scale, in the shape's own frame.
struct ScaledShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    glm::vec3 halfExtents{0.0f}; // Box
    float radius = 0.0f;         // Sphere, Capsule
    float halfLength = 0.0f;     // Capsule: half the straight part between the end centres
    int axis = 1;                // Capsule
};

// Where a btCollisionObject's user pointer leads.
enum ObjectRole : int { kColliderObject = 1, kBodyObject = 2 };

// Where a collider stands in the world. Its transitions:
//   joins                                   -> Unbuilt
//   Unbuilt     -- built, nothing to collide with (empty, or bad input: warned) --> Shapeless
//               -- built --> Unplaced, and placed at once when it can be
//   Unplaced    -- placed: a solid part of a body --> InCompound
//               -- placed: alone (static, trigger, mesh, controller) --> Standalone
//               (it stays Unplaced while its pose, or its body's, is not finite)
//   InCompound, Standalone -- unplaced: its body changed, its pose is not finite --> Unplaced
//   any         -- what it was built from changed (shape, trigger flag, scale) --> built again
//   any         -- its body's scale changed --> unplaced, then Unbuilt
//   leaves: unplaced, then dropped
enum class ColliderState : std::uint8_t { Unbuilt, Shapeless, Unplaced, InCompound, Standalone };

// What a collider's current shape was built from: it is built again when any of it changes.
struct BuiltFrom {
    ColliderShape shape{};
    glm::vec3 scale{0.0f};
    bool trigger = false;
};

struct TriggerOverlap {
    std::uint64_t key = 0; // the two proxy ids, lower one in the high half
    Ref<Collider> a;
    Ref<Collider> b;
    std::uint8_t entered = 0; // the sides OnTriggerEnter has been reported to
};

struct ColliderProxy {
    Collider* collider = nullptr;
    ColliderHandle handle = ColliderHandle::None;
    // Its object and transform, kept at hand: syncs read them for every collider.
    const GameObject* gameObject = nullptr;
    const Transform* transform = nullptr;
    std::uint32_t id = 0;
    std::size_t index = 0; // in BulletPhysics::proxies_
    bool isCharacter = false;

    ColliderState state = ColliderState::Unbuilt;
    BuiltFrom built;
    ScaledShape scaled;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh; // the triangles a mesh shape reads

    BodyProxy* body = nullptr;                          // the body it moves with
    std::unique_ptr<btCollisionObject> object;          // while Standalone, in the world
    btTransform localPose = btTransform::getIdentity(); // in its body's frame, while InCompound

    int layer = 0;
    PoseChain chain;
    // The transforms of `chain` as the world's watch list has them, so that a change to any of
    // them brings this collider into the next sync.
    std::vector<const Transform*> watching;
    // On the world's list of colliders that the next sync looks at whatever moved (Unbuilt and
    // Unplaced ones retry there).
    bool pendingListed = false;
    std::uint64_t syncMark = 0; // the last partial sync that took it up

    // A static collider that has moved once is taken to move again: triggers test it every
    // step, with the bodies and characters. One that never moved stays where a trigger last
    // found it, so a trigger keeps those overlaps until it or any still collider changes.
    bool mobile = false;
    // For a trigger: its overlaps with still colliders, as of the still set `stillEpoch`, and
    // whether they hold (not once the trigger itself was placed, moved or changed layer).
    std::vector<TriggerOverlap> stillOverlaps;
    std::uint64_t stillEpoch = 0;
    bool stillValid = false;

    bool placed() const {
        return state == ColliderState::InCompound || state == ColliderState::Standalone;
    }
    bool standaloneTrigger() const { return state == ColliderState::Standalone && built.trigger; }
};

// Where a body stands in the world. Bullet wants a body out of the world while its shape, mass
// or kind changes, so such changes wait for the next finish (the end of every sync, join and
// leave), which takes it out and back in. Its transitions:
//   joins       -> Entering, or NoPose when its pose is not finite; then finished
//   Entering, Changed -- finished --> InWorld
//   InWorld     -- teleported, or a part moved --> Moved
//   Moved       -- finished: its box follows --> InWorld
//   InWorld, Moved -- its parts, settings or collision kind changed --> Changed
//   any         -- its pose is no longer finite --> NoPose, out of the world at once
//   NoPose      -- its pose is finite again --> Entering
enum class BodyState : std::uint8_t { Entering, InWorld, Moved, Changed, NoPose };

// What the world builds a body from besides its shape, as last applied, to notice edits.
struct BodySettings {
    float mass = 0.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool useGravity = true;
    bool kinematic = false;
    std::int32_t constraints = 0;
};

struct BodyProxy {
    Rigidbody* rigidbody = nullptr;
    BodyHandle handle = BodyHandle::None;
    std::size_t index = 0; // in BulletPhysics::bodies_
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> children;  // in the compound
    std::vector<ColliderProxy*> followers; // alone in the world, following it (triggers, meshes)

    BodyState state = BodyState::Entering;
    PoseChain chain;
    std::vector<const Transform*> watching; // as ColliderProxy::watching
    std::uint64_t syncMark = 0;
    glm::vec3 scale{1.0f};
    BodySettings settings;

    // MovePosition / MoveRotation, applied at the next step.
    std::optional<glm::vec3> targetPosition;
    std::optional<glm::quat> targetRotation;
    bool movedToTarget = false; // this step: a kinematic body moves only so

    bool inWorld() const {
        return state == BodyState::InWorld || state == BodyState::Moved ||
               state == BodyState::Changed;
    }
    bool hasPose() const { return state != BodyState::NoPose; }
    // Needs a finish: the full one while Entering or Changed, its box alone while Moved.
    void MarkChanged() {
        if (state == BodyState::InWorld || state == BodyState::Moved) {
            state = BodyState::Changed;
        }
    }
    void MarkMoved() {
        if (state == BodyState::InWorld) {
            state = BodyState::Moved;
        }
    }
};

// Sides of a trigger pair, as bits: a hook run for one side may end the pair before the other
// side hears of it, and then only the sides that heard of the enter hear of the exit.
enum TriggerSide : std::uint8_t { kSideA = 1, kSideB = 2 };

struct TriggerEvent {
    std::uint64_t key = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    std::uint8_t sides = kSideA | kSideB;
};

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

// The collider a contact or query result stands for: the child of a compound, the mesh of a
// triangle, or the object itself.
ColliderProxy* ProxyOf(const btCollisionObjectWrapper* wrapper);
ColliderProxy* ProxyOf(const btCollisionObject* object, int childIndex);
// Two colliders of the same object or the same body never report to each other.
bool SameOwner(const ColliderProxy& a, const ColliderProxy& b);

// ---- shapes (BulletShapes.cpp) ----
// Builds `proxy.shape` (and its mesh) for `shape` under `scale`; false, with `problem` set
// unless the collider is simply empty, when it cannot take part.
bool BuildShape(ColliderProxy& proxy, const ColliderShape& shape, glm::vec3 scale,
                std::string& problem);
// Whether `point` (in the shape's frame) lies inside the shape; meshes contain nothing.
bool ShapeContains(const ScaledShape& shape, glm::vec3 point);
// The world pose the collider's shape sits at, from its transform.
btTransform ColliderWorldPose(const ColliderProxy& proxy);
btTransform BodyWorldPose(const Transform& transform);
bool IsFinite(const btTransform& pose);
