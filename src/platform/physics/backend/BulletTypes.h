// The Bullet side of colliders and bodies, shared by the backend's sources only: the records
// the world keeps per collider and per body, and conversions between GLM and Bullet.
#pragma once

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/backend/BulletPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class Rigidbody;
class Transform;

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
inline bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Equal bit for bit: edits are noticed, and a NaN that stays put is not taken for a change.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// The broadphase filter group of an object on `layer`: the layer's bit.
inline int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}

// A transform and its ancestors as they were last seen: a cheap way to notice that any of them
// moved, turned, was rescaled or was re-parented.
class PoseChain {
public:
    enum class Change { None, Pose, Structure };
    // Compares the links from `from` up to (not including) `stop`, or to the root.
    Change Compare(const Transform* from, const Transform* stop) const;
    void Store(const Transform* from, const Transform* stop);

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

struct ColliderProxy {
    Collider* collider = nullptr;
    // Its object and transform, kept at hand: syncs read them for every collider.
    const GameObject* gameObject = nullptr;
    const Transform* transform = nullptr;
    std::uint32_t id = 0;
    std::size_t index = 0; // in BulletPhysics::proxies_
    bool isCharacter = false;

    // What the current shape was built from.
    ColliderShape built{};
    glm::vec3 builtScale{0.0f};
    bool builtTrigger = false;
    bool hasShape = false;
    bool rebuild = true;
    ScaledShape scaled;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh; // the triangles a mesh shape reads

    BodyProxy* body = nullptr; // the body it moves with
    bool attachmentKnown = false;
    // Placed either as a child of its body's compound shape, or alone in the world.
    bool inCompound = false;
    bool inWorld = false;
    bool needsPlace = true;
    std::unique_ptr<btCollisionObject> object;
    btTransform localPose = btTransform::getIdentity(); // in its body's frame, in the compound

    int layer = 0;
    PoseChain chain;
};

struct BodyProxy {
    Rigidbody* rigidbody = nullptr;
    std::size_t index = 0; // in BulletPhysics::bodies_
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> children;  // in the compound
    std::vector<ColliderProxy*> followers; // alone in the world, following it (triggers, meshes)

    PoseChain chain;
    glm::vec3 scale{1.0f};
    bool poseValid = true;
    bool inWorld = false;
    bool shapeDirty = true;
    bool aabbDirty = false;

    // The settings last applied, to notice edits.
    float mass = 0.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool useGravity = true;
    bool kinematic = false;
    std::int32_t constraints = 0;

    bool hasTargetPosition = false;
    bool hasTargetRotation = false;
    bool targetApplied = false;
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Sides of a trigger pair, as bits: a hook run for one side may end the pair before the other
// side hears of it, and then only the sides that heard of the enter hear of the exit.
enum TriggerSide : std::uint8_t { kSideA = 1, kSideB = 2 };

struct TriggerOverlap {
    std::uint64_t key = 0; // the two proxy ids, lower one in the high half
    Ref<Collider> a;
    Ref<Collider> b;
    std::uint8_t entered = 0; // the sides OnTriggerEnter has been reported to
};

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
