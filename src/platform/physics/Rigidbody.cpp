/*
 * Passes motion requests to the physics world while that world holds the body, and otherwise falls
 * back on values kept in the component. Each call looks the world up again and checks the handle,
 * so a handle left from a torn-down scene counts as being in no world. OnEnable hands the kept
 * velocities to the world and OnDisable takes the last ones back, which carries motion across a
 * disable and enable. Vectors and rotations bound for a held body are checked first.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"

#include <cmath>
#include <utility>

REFLECT_BEGIN(Rigidbody, Component) {
    t.Property("mass", &Rigidbody::mass, &Rigidbody::setMass);
    t.Property("drag", &Rigidbody::drag, &Rigidbody::setDrag);
    t.Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag);
    t.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    t.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic);
    t.Property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
    t.Property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::setFreezeRotation);
    t.Property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity);
    t.Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity);
}

namespace {

// The world that holds the body, or nullptr while it is in none.
PhysicsSystem* WorldHolding(BodyHandle handle) {
    PhysicsSystem* world = PhysicsSystem::Active();
    return world != nullptr && world->Holds(handle) ? world : nullptr;
}

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Works on the three rotation bits together and leaves the position bits alone. With
// FreezePositionX (2) set, true gives 2 | 112 = 114 and false gives 2 again. False also clears an
// axis that was frozen singly.
void Rigidbody::setFreezeRotation(bool value) {
    setConstraints(value ? (constraints_ | FreezeRotation) : (constraints_ & ~FreezeRotation));
}

// While a world holds the body, `velocity_` is not kept up to date; the current value comes from
// the world.
glm::vec3 Rigidbody::velocity() const {
    const PhysicsSystem* world = WorldHolding(handle_);
    return world != nullptr ? world->Motion(handle_).velocity : velocity_;
}

void Rigidbody::setVelocity(glm::vec3 value) {
    PhysicsSystem* world = WorldHolding(handle_);
    if (world == nullptr) {
        velocity_ = value;
    } else if (!IsFinite(value)) {
        WarnOnce("its velocity was set to a value that is not finite");
    } else {
        world->SetVelocity(handle_, value);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    const PhysicsSystem* world = WorldHolding(handle_);
    return world != nullptr ? world->Motion(handle_).angularVelocity : angularVelocity_;
}

void Rigidbody::setAngularVelocity(glm::vec3 value) {
    PhysicsSystem* world = WorldHolding(handle_);
    if (world == nullptr) {
        angularVelocity_ = value;
    } else if (!IsFinite(value)) {
        WarnOnce("its angular velocity was set to a value that is not finite");
    } else {
        world->SetAngularVelocity(handle_, value);
    }
}

bool Rigidbody::IsSleeping() const {
    const PhysicsSystem* world = WorldHolding(handle_);
    return world != nullptr && world->IsSleeping(handle_);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    PhysicsSystem* world = WorldHolding(handle_);
    if (world == nullptr) {
        return;
    }
    if (!IsFinite(force)) {
        WarnOnce("AddForce was given a vector that is not finite");
        return;
    }
    world->AddForce(handle_, force, mode);
}

void Rigidbody::MovePosition(glm::vec3 position) {
    PhysicsSystem* world = WorldHolding(handle_);
    if (world == nullptr) {
        return;
    }
    if (!IsFinite(position)) {
        WarnOnce("MovePosition was given a position that is not finite");
        return;
    }
    world->MovePosition(handle_, position);
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    PhysicsSystem* world = WorldHolding(handle_);
    if (world == nullptr) {
        return;
    }
    const bool finite = std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
                        std::isfinite(rotation.z) && std::isfinite(rotation.w);
    // The finite test is needed because a NaN would pass the length comparison. The squared length
    // must reach 1e-12, a length of about 1e-6, or normalizing would divide by nearly zero. A
    // quaternion of length 2 is accepted and scaled to 1.
    if (!finite || glm::dot(rotation, rotation) < 1e-12f) {
        WarnOnce("MoveRotation was given a rotation that is not usable");
        return;
    }
    world->MoveRotation(handle_, glm::normalize(rotation));
}

// One flag serves every kind of bad input, so after a warning about velocity a bad AddForce is
// dropped silently.
void Rigidbody::WarnOnce(std::string_view problem) {
    PhysicsSystem::WarnOnce(warned_, *this, problem);
}

void Rigidbody::OnEnable() {
    PhysicsSystem* world = PhysicsSystem::Active();
    // A body the world already holds is not added twice; a stale handle is replaced.
    if (world != nullptr && !world->Holds(handle_)) {
        handle_ = world->AddBody(*this, BodyMotion{velocity_, angularVelocity_});
    }
}

void Rigidbody::OnDisable() {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        if (const std::optional<BodyMotion> last =
                world->RemoveBody(std::exchange(handle_, BodyHandle::None))) {
            velocity_ = last->velocity;
            angularVelocity_ = last->angularVelocity;
        }
    }
}
