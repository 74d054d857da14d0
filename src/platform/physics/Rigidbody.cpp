#include "platform/physics/Rigidbody.h"

#include "platform/physics/backend/BulletPhysics.h"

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
BulletPhysics* WorldOf(BodyProxy* body) {
    return body != nullptr ? BulletPhysics::Active() : nullptr;
}
} // namespace

void Rigidbody::setFreezeRotation(bool value) {
    setConstraints(value ? (constraints_ | FreezeRotation) : (constraints_ & ~FreezeRotation));
}

glm::vec3 Rigidbody::velocity() const {
    BulletPhysics* world = WorldOf(body_);
    return world != nullptr ? world->Velocity(*this) : velocity_;
}

void Rigidbody::setVelocity(glm::vec3 value) {
    if (BulletPhysics* world = WorldOf(body_)) {
        world->SetVelocity(*this, value);
    } else {
        velocity_ = value;
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    BulletPhysics* world = WorldOf(body_);
    return world != nullptr ? world->AngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(glm::vec3 value) {
    if (BulletPhysics* world = WorldOf(body_)) {
        world->SetAngularVelocity(*this, value);
    } else {
        angularVelocity_ = value;
    }
}

bool Rigidbody::IsSleeping() const {
    BulletPhysics* world = WorldOf(body_);
    return world != nullptr && world->IsSleeping(*this);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (BulletPhysics* world = WorldOf(body_)) {
        world->AddForce(*this, force, mode);
    }
}

void Rigidbody::MovePosition(glm::vec3 position) {
    if (BulletPhysics* world = WorldOf(body_)) {
        world->MovePosition(*this, position);
    }
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    if (BulletPhysics* world = WorldOf(body_)) {
        world->MoveRotation(*this, rotation);
    }
}

void Rigidbody::OnEnable() {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->Add(*this);
    }
}

void Rigidbody::OnDisable() {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->Remove(*this);
    }
}
