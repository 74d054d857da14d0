// The shared base of the components that give an object a shape for contacts, triggers and
// queries. A collider takes part in the physics world while it is enabled on an active object.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsHandle.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string_view>

class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f}; // half the size

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    bool Contains(glm::vec3 point) const;
};

// What the physics world builds for a collider, in its object's local space. Plain 32-bit
// fields only: the world compares it bit for bit to notice edits.
struct ColliderShape {
    enum class Kind : std::int32_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};       // Box: edge lengths
    float radius = 0.0f;        // Sphere, Capsule
    float height = 0.0f;        // Capsule: end to end
    std::int32_t direction = 1; // Capsule: the long axis, 0 = x, 1 = y, 2 = z
    std::int32_t upright = 0;   // 1: follows its object's position but never its rotation
    std::uint32_t meshKey = 0;  // Mesh: changes whenever its triangles may have
};

class Collider : public Behaviour {
    REFLECT_COMPONENT(Collider)
public:
    // A trigger blocks nothing and reports overlaps instead: after each physics step, a
    // collider that began or stopped overlapping it (exact shapes, static colliders included)
    // gets OnTriggerEnter / OnTriggerExit called on every component of its object and of its
    // rigidbody's object, and so does the trigger's side. A collider that leaves the world while
    // inside (disabled, deactivated, destroyed) reports its exits at once, from its OnDisable.
    // Nothing is reported while the time scale is 0, since no physics steps run.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool value);

    // The body it moves with: the nearest enabled Rigidbody on its object or a parent, else
    // nullptr (a static collider).
    Rigidbody* attachedRigidbody() const;
    // The world box around its shape; empty, at the object's position, while it takes part in
    // nothing.
    Bounds bounds() const;

    // Every edit to what it returns goes through a setter that calls ShapeChanged().
    virtual ColliderShape Shape() const = 0;

    // What its world knows it by while it takes part (None before it first joins one).
    ColliderHandle physicsHandle() const { return handle_; }
    // Logs a warning about its bad input (shape, pose, calls), the first time only.
    void WarnOnce(std::string_view problem);

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Makes the world look at the shape again before the next query.
    static void ShapeChanged() { Physics::RecordSettingsChange(); }

private:
    ColliderHandle handle_ = ColliderHandle::None;
    bool isTrigger_ = false;
    bool warned_ = false; // its bad input has been logged
};
