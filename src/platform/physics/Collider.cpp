#include "platform/physics/Collider.h"

#include "platform/physics/Rigidbody.h"
#include "platform/physics/backend/BulletPhysics.h"

REFLECT_BEGIN(Collider, Behaviour) {
    t.Property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
}

bool Bounds::Contains(glm::vec3 point) const {
    const glm::vec3 lo = min();
    const glm::vec3 hi = max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x &&
           point.y <= hi.y && point.z <= hi.z;
}

void Collider::setIsTrigger(bool value) {
    isTrigger_ = value;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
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
    BulletPhysics* world = BulletPhysics::Active();
    if (world == nullptr || proxy_ == nullptr) {
        return Bounds{transform()->position(), glm::vec3(0.0f)};
    }
    return world->BoundsOf(*this);
}

void Collider::OnEnable() {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->Add(*this);
    }
}

void Collider::OnDisable() {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->Remove(*this);
    }
}
