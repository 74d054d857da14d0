// Scene queries and world settings for game code: ray casts, gravity, the trigger policy.
#pragma once

#include "platform/core/Layers.h"
#include "platform/core/Ray.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>

class Collider;
class Rigidbody;
class Transform;
struct FieldType;

// Whether a query reports trigger colliders; UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// How Rigidbody::AddForce reads its vector.
enum class ForceMode {
    Force,          // newtons, spread over the next physics step (the change is F * dt / mass)
    Acceleration,   // metres per second squared over the next step, whatever the mass
    Impulse,        // newton-seconds, at once (the change is J / mass)
    VelocityChange, // metres per second, at once, whatever the mass
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // of the surface, pointing out of it
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the body the collider moves with, if any
    // The rigidbody's transform when the collider belongs to one, else the collider's own.
    Transform* transform = nullptr;

    // A component may keep its last hit in a field: shown by the dump, never set from data.
    static const FieldType& ReflectedFieldType();
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest collider along the ray within maxDistance on a layer of layerMask. As in most
    // game engines, a collider that contains the ray's origin is not hit (a ray cast from inside
    // a body passes out of it), and a mesh is hit on its front faces only. A zero direction or a
    // non-finite value hits nothing and logs one warning. The direction need not be of unit
    // length: distances are measured along it normalised.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        std::uint32_t layerMask = Layers::kDefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        std::uint32_t layerMask = Layers::kDefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // (0, -9.81, 0) unless set.
    static glm::vec3 gravity();
    static void setGravity(glm::vec3 value);
    // Whether queries report triggers when they ask for UseGlobal; true unless set.
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool value);

    // Queries and character moves first bring the world up to date with every transform that
    // moved since the last physics step (true unless set). That costs a pass over the colliders
    // per query; a scene with many colliders and many queries may turn it off and call
    // SyncTransforms() after moving things. Physics steps always sync.
    static bool autoSyncTransforms();
    static void setAutoSyncTransforms(bool value);
    static void SyncTransforms();

    // Goes up with every edit to what the world builds from a collider or body: shapes, the
    // trigger flag, body settings. The components' setters record their edits here. The count
    // is the current runtime's world's (0, and edits go unrecorded, while there is none: a
    // collider or body is read whole as it joins a world).
    static std::uint64_t settingsChangeCount();
    static void RecordSettingsChange();
};
