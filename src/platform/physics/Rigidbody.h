// Moves its object by gravity, forces and contacts. Its shape is made of the colliders on its
// object and its children (those without a nearer Rigidbody). The body turns about its object's
// origin, and after each physics step a moving body writes its pose back to the transform;
// setting the transform directly teleports it.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsHandle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>

class Rigidbody : public Component {
    REFLECT_COMPONENT(Rigidbody)
public:
    // Bits of `constraints`: axes (in world space) along or about which nothing moves the body.
    enum Constraint : std::int32_t {
        FreezePositionX = 1 << 1,
        FreezePositionY = 1 << 2,
        FreezePositionZ = 1 << 3,
        FreezeRotationX = 1 << 4,
        FreezeRotationY = 1 << 5,
        FreezeRotationZ = 1 << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    };

    // Read by the world before every step, so edits take effect at the next one.
    float mass() const { return mass_; }
    void setMass(float value) {
        mass_ = value;
        Physics::RecordSettingsChange();
    }
    float drag() const { return drag_; }
    void setDrag(float value) {
        drag_ = value;
        Physics::RecordSettingsChange();
    }
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float value) {
        angularDrag_ = value;
        Physics::RecordSettingsChange();
    }
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool value) {
        useGravity_ = value;
        Physics::RecordSettingsChange();
    }
    // Moved only by its transform and MovePosition / MoveRotation; pushes dynamic bodies.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool value) {
        isKinematic_ = value;
        Physics::RecordSettingsChange();
    }
    std::int32_t constraints() const { return constraints_; }
    void setConstraints(std::int32_t value) {
        constraints_ = value;
        Physics::RecordSettingsChange();
    }

    bool freezeRotation() const { return (constraints_ & FreezeRotation) == FreezeRotation; }
    void setFreezeRotation(bool value);

    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 value);
    // Radians per second about each world axis.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 value);
    bool IsSleeping() const;

    // Ignored on a kinematic body, and while the body is not in a world.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    // Takes effect at the next physics step: a kinematic body travels there during the step (and
    // pushes what is in the way); a dynamic one is teleported.
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);

    // What its world knows it by while it is in one (None before it first joins one).
    BodyHandle physicsHandle() const { return handle_; }
    // Logs a warning about its bad input (settings, pose, calls), the first time only.
    void WarnOnce(std::string_view problem);

    void OnEnable() override;
    void OnDisable() override;

private:
    BodyHandle handle_ = BodyHandle::None;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    std::int32_t constraints_ = 0;
    // The motion kept while the body is not in a world.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    bool warned_ = false; // its bad input has been logged
};
