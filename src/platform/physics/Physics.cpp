#include "platform/physics/Physics.h"

#include "platform/physics/backend/BulletPhysics.h"

namespace {
constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    BulletPhysics* world = BulletPhysics::Active();
    return world != nullptr &&
           world->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

glm::vec3 Physics::gravity() {
    BulletPhysics* world = BulletPhysics::Active();
    return world != nullptr ? world->gravity() : kDefaultGravity;
}

void Physics::setGravity(glm::vec3 value) {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->setGravity(value);
    }
}

bool Physics::queriesHitTriggers() {
    BulletPhysics* world = BulletPhysics::Active();
    return world == nullptr || world->queriesHitTriggers;
}

void Physics::setQueriesHitTriggers(bool value) {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->queriesHitTriggers = value;
    }
}

bool Physics::autoSyncTransforms() {
    BulletPhysics* world = BulletPhysics::Active();
    return world == nullptr || world->autoSyncTransforms;
}

void Physics::setAutoSyncTransforms(bool value) {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->autoSyncTransforms = value;
    }
}

void Physics::SyncTransforms() {
    if (BulletPhysics* world = BulletPhysics::Active()) {
        world->SyncTransforms();
    }
}
