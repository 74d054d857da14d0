// The physics world as the frame loop and the physics components see it: stepped in fixed steps
// of scaled time, holding colliders and bodies under opaque handles, answering queries.
#pragma once

#include "platform/core/RuntimeService.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsHandle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class Component;
class Rigidbody;

// How a body moves; its Rigidbody keeps it while the body is in no world.
struct BodyMotion {
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f}; // radians per second about each world axis
};

// What a character move did.
struct CharacterMove {
    glm::vec3 delta{0.0f}; // how far the controller went
    CollisionFlags flags = CollisionFlags::None;
};

// The hooks: FixedStep advances the simulation by `step` seconds and reports trigger enters and
// exits; SceneTeardown forgets the scene's colliders and bodies without reporting exits, so that
// every handle given out before is held no more.
//
// Components join in their OnEnable and leave in their OnDisable; the world reads them through
// their public members only. A request with a handle the world does not hold is ignored (and an
// answer is empty), so a component that outlived its world's records keeps working on its own.
class PhysicsSystem : public RuntimeService {
public:
    // The world of the current runtime, or nullptr when it has none.
    static PhysicsSystem* Active();

    // ---- membership ----
    virtual ColliderHandle AddCollider(Collider& collider) = 0;
    // Reports the exits of the collider's trigger overlaps at once, once it has left.
    virtual void RemoveCollider(ColliderHandle handle) = 0;
    virtual bool Holds(ColliderHandle handle) const = 0;
    // The body starts with `motion`, and hands back the motion it had when it leaves.
    virtual BodyHandle AddBody(Rigidbody& rigidbody, const BodyMotion& motion) = 0;
    virtual std::optional<BodyMotion> RemoveBody(BodyHandle handle) = 0;
    virtual bool Holds(BodyHandle handle) const = 0;

    // ---- bodies: values are checked by the Rigidbody before they get here ----
    virtual BodyMotion Motion(BodyHandle handle) const = 0;
    virtual void SetVelocity(BodyHandle handle, glm::vec3 value) = 0;
    virtual void SetAngularVelocity(BodyHandle handle, glm::vec3 value) = 0;
    virtual bool IsSleeping(BodyHandle handle) const = 0;
    virtual void AddForce(BodyHandle handle, glm::vec3 force, ForceMode mode) = 0;
    virtual void MovePosition(BodyHandle handle, glm::vec3 position) = 0;
    virtual void MoveRotation(BodyHandle handle, glm::quat rotation) = 0;

    // ---- colliders ----
    // The world box around the collider's shape; empty while it takes part in nothing.
    virtual std::optional<Bounds> BoundsOf(ColliderHandle handle) = 0;
    // Moves a character controller by `motion` (finite) with collide-and-slide; empty when it
    // cannot move (not a controller, or no usable shape or pose).
    virtual std::optional<CharacterMove> MoveCharacter(ColliderHandle handle, glm::vec3 motion) = 0;

    // ---- queries ----
    // As Physics::Raycast.
    virtual bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                         std::uint32_t layerMask, QueryTriggerInteraction triggers) = 0;
    virtual void SyncTransforms() = 0;

    // ---- settings ----
    virtual glm::vec3 gravity() const = 0;
    virtual void setGravity(glm::vec3 value) = 0;
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool value) { queriesHitTriggers_ = value; }
    bool autoSyncTransforms() const { return autoSyncTransforms_; }
    void setAutoSyncTransforms(bool value) { autoSyncTransforms_ = value; }

    // Goes up with every edit to what the world builds from a collider or body (see
    // Physics::settingsChangeCount); a query may skip its sync while it stands still.
    std::uint64_t settingsChangeCount() const { return settingsChanges_; }
    void RecordSettingsChange() { ++settingsChanges_; }

    // Logs a component's bad input the first time only (`warned` remembers): the world meets the
    // same bad input at every sync.
    static void WarnOnce(bool& warned, const Component& component, std::string_view problem);

private:
    bool queriesHitTriggers_ = true;
    bool autoSyncTransforms_ = true;
    std::uint64_t settingsChanges_ = 0;
};

// The world a runtime starts with (Bullet).
std::unique_ptr<PhysicsSystem> CreatePhysicsSystem();
