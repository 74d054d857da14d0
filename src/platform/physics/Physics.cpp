/*
 * Forwards the static Physics calls to the current runtime's world, which is looked up anew on
 * each call so that no pointer outlives a change of runtime. With no world, reads fall back to
 * fixed defaults and writes are dropped rather than kept for a later one. It also gives a
 * RaycastHit held in a component's field its text form.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"

#include <cstdio>
#include <string>

namespace {
constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
}

const FieldType& RaycastHit::ReflectedFieldType() {
    // Built once, on the first call, so the returned reference stays good for later callers.
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Opaque;
        t.typeName = "ray hit";
        // The point only: the collider may be gone by the time anyone looks.
        t.describe = [](const void* field) -> std::string {
            const auto* hit = static_cast<const RaycastHit*>(field);
            if (hit->collider == nullptr) {
                return "none";
            }
            // Each %g of a float takes at most 12 characters, so the text needs at most 4 * 12 +
            // 10 = 58 and its terminator.
            char text[96];
            std::snprintf(text, sizeof text, "(%g, %g, %g) at %g", hit->point.x, hit->point.y,
                          hit->point.z, hit->distance);
            return text;
        };
        return t;
    }();
    return type;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsSystem* world = PhysicsSystem::Active();
    // With no world this is a miss, and `hit` is left as the caller had it.
    return world != nullptr &&
           world->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

glm::vec3 Physics::gravity() {
    PhysicsSystem* world = PhysicsSystem::Active();
    // The fallback equals the documented default, so code that runs without a world still reads a
    // usable gravity.
    return world != nullptr ? world->gravity() : kDefaultGravity;
}

void Physics::setGravity(glm::vec3 value) {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        world->setGravity(value);
    }
}

bool Physics::queriesHitTriggers() {
    PhysicsSystem* world = PhysicsSystem::Active();
    // True without a world, matching the initial setting of a new one.
    return world == nullptr || world->queriesHitTriggers();
}

void Physics::setQueriesHitTriggers(bool value) {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        world->setQueriesHitTriggers(value);
    }
}

bool Physics::autoSyncTransforms() {
    PhysicsSystem* world = PhysicsSystem::Active();
    return world == nullptr || world->autoSyncTransforms();
}

void Physics::setAutoSyncTransforms(bool value) {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        world->setAutoSyncTransforms(value);
    }
}

void Physics::SyncTransforms() {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        world->SyncTransforms();
    }
}

std::uint64_t Physics::settingsChangeCount() {
    const PhysicsSystem* world = PhysicsSystem::Active();
    // Each world counts from 0, so two counts can be compared only if they came from the same
    // world.
    return world != nullptr ? world->settingsChangeCount() : 0;
}

void Physics::RecordSettingsChange() {
    if (PhysicsSystem* world = PhysicsSystem::Active()) {
        world->RecordSettingsChange();
    }
}
