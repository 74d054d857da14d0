/*
 * Ties a collider's enabled state to its place in the physics world: enabling adds it and stores
 * the handle, disabling gives the handle back. Later calls use that handle to find it in the
 * world.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <utility>

REFLECT_BEGIN(Collider, Behaviour) {
    t.Property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
}

bool Bounds::Contains(glm::vec3 point) const {
    const glm::vec3 lo = min();
    const glm::vec3 hi = max();
    // Points on the faces count as inside, so a box with zero extents still contains its centre.
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x &&
           point.y <= hi.y && point.z <= hi.z;
}

void Collider::setIsTrigger(bool value) {
    isTrigger_ = value;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own object, so the nearest body wins. A disabled body is
    // passed over and the search goes on upwards.
    for (const GameObject* o = gameObject(); o != nullptr; o = o->parentObject()) {
        for (const auto& c : o->components()) {
            auto* body = dynamic_cast<Rigidbody*>(c.get());
            if (body != nullptr && body->isActiveAndEnabled()) {
                return body;
            }
        }
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    PhysicsSystem* world = PhysicsSystem::Active();
    std::optional<Bounds> placed = world != nullptr ? world->BoundsOf(handle_) : std::nullopt;
    return placed ? *placed : Bounds{transform()->position(), glm::vec3(0.0f)};
}

void Collider::WarnOnce(std::string_view problem) {
    PhysicsSystem::WarnOnce(warned_, *this, problem);
}

void Collider::OnEnable() {
    PhysicsSystem* world = PhysicsSystem::Active();
    // A collider the world already holds keeps its handle and is not added twice.
    if (world != nullptr && !world->Holds(handle_)) {
        handle_ = world->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        // Forgotten before the exits are reported: their hooks may enable it again.
        world->RemoveCollider(std::exchange(handle_, ColliderHandle::None));
    }
}
