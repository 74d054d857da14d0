// Ray casts and bounds through Bullet's broadphase, with the game's layer and trigger rules.
#include "platform/core/Debug.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/backend/BulletPhysics.h"
#include "platform/physics/backend/BulletTypes.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cstdio>

namespace {

btTransform PlacedPose(const ColliderProxy& proxy) {
    return proxy.state == ColliderState::InCompound
               ? proxy.body->body->getWorldTransform() * proxy.localPose
               : proxy.object->getWorldTransform();
}

// The nearest hit on a layer of the mask, passing over triggers when asked to and over every
// collider that contains the ray's origin. Whole objects are filtered in the broadphase by
// their layer bits; the children of a body (which may sit on other layers) one by one here.
struct NearestHit : btCollisionWorld::RayResultCallback {
    NearestHit(const btVector3& origin, const btVector3& end, std::uint32_t mask, bool hitTriggers)
        : origin_(origin), end_(end), mask_(mask), hitTriggers_(hitTriggers) {
        // Bullet's default ray test against convex shapes is off by up to a centimetre at a
        // few dozen metres and tilts normals; the GJK cast is exact to a fraction of that.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask_) == 0) {
            return false;
        }
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!hitTriggers_ && !object->hasContactResponse()) {
            return false;
        }
        // A box of its own is hit here, exactly; Bullet's GJK cast misses now and then on a box
        // as wide and thin as the levels' ground (a few rays in a hundred straight down).
        if (ColliderProxy* box = ProxyOf(object, -1);
            box != nullptr && box->state == ColliderState::Standalone &&
            box->scaled.kind == ColliderShape::Kind::Box) {
            // Bullet's hook is const, but it is called on this very callback, which is not.
            const_cast<NearestHit*>(this)->HitBox(*box);
            return false;
        }
        return true;
    }

    // The slab test in the box's own space.
    void HitBox(ColliderProxy& box) {
        if ((static_cast<std::uint32_t>(LayerBit(box.layer)) & mask_) == 0) {
            return;
        }
        const btTransform pose = box.object->getWorldTransform();
        const glm::vec3 from = ToGlm(pose.invXform(origin_));
        const glm::vec3 along = ToGlm(pose.invXform(end_)) - from;
        const glm::vec3 half = box.scaled.halfExtents;
        if (ShapeContains(box.scaled, from)) {
            return;
        }
        float enter = 0.0f;
        float exit = 1.0f;
        int enterAxis = -1;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(along[axis]) < 1e-12f) {
                if (std::abs(from[axis]) > half[axis]) {
                    return;
                }
                continue;
            }
            float near = (-half[axis] - from[axis]) / along[axis];
            float far = (half[axis] - from[axis]) / along[axis];
            if (near > far) {
                std::swap(near, far);
            }
            if (near > enter) {
                enter = near;
                enterAxis = axis;
            }
            exit = std::min(exit, far);
            if (enter > exit) {
                return;
            }
        }
        if (enterAxis < 0 || enter >= m_closestHitFraction) {
            return;
        }
        btVector3 normal(0, 0, 0);
        normal[enterAxis] = along[enterAxis] > 0.0f ? -1.0f : 1.0f;
        m_closestHitFraction = enter;
        m_collisionObject = box.object.get();
        normal_ = pose.getBasis() * normal;
        proxy_ = &box;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* proxy = ProxyOf(result.m_collisionObject, child);
        if (proxy == nullptr || (static_cast<std::uint32_t>(LayerBit(proxy->layer)) & mask_) == 0 ||
            ShapeContains(proxy->scaled, ToGlm(PlacedPose(*proxy).invXform(origin_)))) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal_ = normalInWorldSpace
                      ? result.m_hitNormalLocal
                      : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        proxy_ = proxy;
        return result.m_hitFraction;
    }

    btVector3 origin_;
    btVector3 end_;
    std::uint32_t mask_;
    bool hitTriggers_;
    btVector3 normal_{0, 0, 0};
    ColliderProxy* proxy_ = nullptr;
};

std::string Describe(glm::vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

} // namespace

bool BulletPhysics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit,
                            float maxDistance, std::uint32_t layerMask,
                            QueryTriggerInteraction triggers) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) ||
        glm::dot(direction, direction) < 1e-12f) {
        if (!warnedBadRay_) {
            warnedBadRay_ = true;
            Debug::LogWarning("Physics.Raycast from " + Describe(origin) + " along " +
                              Describe(direction) +
                              ": a zero direction or a value that is not a number hits nothing");
        }
        return false;
    }
    if (!(maxDistance > 0.0f)) {
        return false;
    }
    if (autoSyncTransforms()) {
        SyncIfNeeded();
    }
    const glm::vec3 dir = glm::normalize(direction);
    // An endless ray ends just past the farthest corner of the world: Bullet needs an end
    // point, and a short ray keeps the hit fraction precise.
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    const glm::vec3 reachBox = glm::max(glm::abs(ToGlm(lo) - origin), glm::abs(ToGlm(hi) - origin));
    const float length = std::min(maxDistance, glm::length(reachBox) + 1.0f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);

    const bool hitTriggers =
        triggers == QueryTriggerInteraction::Collide ||
        (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers());
    NearestHit nearest(from, to, layerMask, hitTriggers);
    world_->rayTest(from, to, nearest);
    if (nearest.proxy_ == nullptr) {
        return false;
    }
    const ColliderProxy& proxy = *nearest.proxy_;
    hit.distance = nearest.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(nearest.normal_));
    hit.collider = proxy.collider;
    hit.rigidbody = proxy.body != nullptr ? proxy.body->rigidbody : nullptr;
    hit.transform =
        hit.rigidbody != nullptr ? hit.rigidbody->transform() : proxy.collider->transform();
    return true;
}

std::optional<Bounds> BulletPhysics::BoundsOf(ColliderHandle handle) {
    const ColliderProxy* proxy = colliderHandles_.Find(handle);
    if (proxy == nullptr) {
        return std::nullopt;
    }
    if (autoSyncTransforms()) {
        SyncIfNeeded(); // never removes a collider: the proxy stays
    }
    if (!proxy->placed()) {
        return std::nullopt;
    }
    btVector3 lo, hi;
    proxy->shape->getAabb(PlacedPose(*proxy), lo, hi);
    return Bounds{ToGlm((lo + hi) * 0.5f), ToGlm((hi - lo) * 0.5f)};
}
