// Character controller moves: collide-and-slide with Bullet's convex sweeps of an upright
// capsule. The capsule used for sweeps is the controller's, grown by its skin width, so the
// controller rests a skin away from what it touches and a move that starts touching the ground
// still finds it.
//
// A move: push out of anything overlapping; slide sideways; if a wall stopped that and the
// controller stood on ground, try again lifted by the step offset and keep the better of the
// two; move up; then move down, by the requested fall plus (when it stood on ground) the step
// offset, so that walking down steps and slopes keeps it on the ground.
#include "platform/core/Transform.h"
#include "platform/physics/backend/BulletPhysics.h"
#include "platform/physics/backend/BulletTypes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSeparation = 0.001f; // left between the skin and what a sweep stopped at
constexpr float kMinMove = 1e-5f;
constexpr int kMaxSlides = 4;
constexpr int kMaxPushes = 4;
// A hit whose normal is this close to square with the motion is a graze, not a stop.
constexpr float kGraze = 1e-3f;
// Where a short ray looks for the face under an edge the capsule rests on.
constexpr float kProbeInset = 0.05f;
constexpr float kProbeHeight = 0.05f;

struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    glm::vec3 normal{0.0f}; // out of the surface, toward the capsule
    glm::vec3 point{0.0f};
};

// What the controller collides with: solid objects other than itself.
bool Blocks(const btCollisionObject* object, const btCollisionObject& self) {
    if (object == &self || !object->hasContactResponse()) {
        return false;
    }
    const btBroadphaseProxy* mine = self.getBroadphaseHandle();
    const btBroadphaseProxy* theirs = object->getBroadphaseHandle();
    return mine == nullptr || theirs == nullptr ||
           GroupsTouch(mine->m_collisionFilterGroup, theirs->m_collisionFilterGroup);
}

// The nearest surface that the capsule moves into. Surfaces it moves along or away from are
// passed over, so that a sweep starting in contact does not stop at once.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const btCollisionObject& self, const btVector3& direction)
        : self_(self), direction_(direction) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                     result.m_hitNormalLocal;
        normal.safeNormalize();
        if (normal.dot(direction_) > -kGraze) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        hit = {true, result.m_hitFraction, ToGlm(normal), ToGlm(result.m_hitPointLocal)};
        return result.m_hitFraction;
    }

    const btCollisionObject& self_;
    btVector3 direction_;
    SweepHit hit;
};

// The deepest overlap of the probe capsule, and the way out of it.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
    DeepestContact(const btCollisionObject& self, const btCollisionObject& probe)
        : self_(self), probe_(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() < -depth) {
            depth = -point.getDistance();
            // The normal points from the other object (B) toward A.
            const btVector3 out = a->getCollisionObject() == &probe_ ? point.m_normalWorldOnB
                                                                     : -point.m_normalWorldOnB;
            push = ToGlm(out);
        }
        return 0;
    }

    const btCollisionObject& self_;
    const btCollisionObject& probe_;
    float depth = 0.0f;
    glm::vec3 push{0.0f};
};

struct ProbeRay : btCollisionWorld::ClosestRayResultCallback {
    ProbeRay(const btVector3& from, const btVector3& to, const btCollisionObject& self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }
    const btCollisionObject& self_;
};

enum class Pass { Side, Up, Down };

struct Slid {
    glm::vec3 position{0.0f};
    bool hit = false;
    bool blocked = false;  // Side: stopped by something too steep to walk on
    bool grounded = false; // Down: came to rest on walkable ground
};

struct Moved {
    glm::vec3 position{0.0f};
    CollisionFlags flags = CollisionFlags::None;
};

class CharacterMotion {
public:
    CharacterMotion(btCollisionWorld& world, const btCollisionObject& self, float radius,
                    float halfLength, float skin, float slopeLimit, float stepOffset)
        : world_(world), self_(self), shell_(radius + skin, 2.0f * halfLength),
          halfHeight_(halfLength + radius + skin),
          minGroundY_(std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f),
          stepOffset_(std::max(0.0f, stepOffset)) {
        probe_.setCollisionShape(&shell_);
    }

    Moved Move(glm::vec3 start, glm::vec3 motion, bool wasGrounded) {
        Moved out;
        glm::vec3 position = Depenetrate(start);
        const glm::vec3 across(motion.x, 0.0f, motion.z);
        const bool canStep = wasGrounded && motion.y <= 0.0f && stepOffset_ > 0.0f;

        Slid side = Slide(position, across, Pass::Side);
        if (side.blocked && canStep) {
            Slid stepped;
            if (TryStep(position, across, stepped) &&
                Progress(stepped.position - position, across) >
                    Progress(side.position - position, across) + kMinMove) {
                side = stepped;
            }
        }
        position = side.position;
        if (side.blocked) {
            out.flags = out.flags | CollisionFlags::Sides;
        }
        if (motion.y > 0.0f) {
            const Slid up = Slide(position, {0.0f, motion.y, 0.0f}, Pass::Up);
            position = up.position;
            if (up.hit) {
                out.flags = out.flags | CollisionFlags::Above;
            }
        }
        const float fall = std::max(0.0f, -motion.y);
        const float snap = canStep ? stepOffset_ : 0.0f;
        if (fall > 0.0f || snap > 0.0f) {
            const Slid down = Descend(position, fall, snap);
            position = down.position;
            if (down.grounded) {
                out.flags = out.flags | CollisionFlags::Below;
            }
        }
        out.position = position;
        return out;
    }

private:
    SweepHit Sweep(glm::vec3 from, glm::vec3 motion) const {
        const btVector3 a = ToBt(from);
        const btVector3 b = ToBt(from + motion);
        SweepCallback callback(self_, (b - a).normalized());
        world_.convexSweepTest(&shell_, btTransform(btQuaternion::getIdentity(), a),
                               btTransform(btQuaternion::getIdentity(), b), callback);
        return callback.hit;
    }

    glm::vec3 Depenetrate(glm::vec3 position) {
        for (int i = 0; i < kMaxPushes; ++i) {
            probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
            DeepestContact contact(self_, probe_);
            world_.contactTest(&probe_, contact);
            if (contact.depth < kSeparation) {
                break;
            }
            position += contact.push * (contact.depth + kSeparation);
        }
        return position;
    }

    bool Walkable(glm::vec3 normal) const { return normal.y >= minGroundY_; }

    // Ground under the capsule: a walkable contact, or an edge whose top face is walkable.
    // Resting on an edge gives a tilted contact normal whatever the face is, so a short ray
    // just past the edge, away from the capsule's axis, reads the face itself.
    bool IsGround(const SweepHit& hit, glm::vec3 centerAtContact) const {
        if (Walkable(hit.normal)) {
            return true;
        }
        if (hit.normal.y <= 0.0f) {
            return false;
        }
        glm::vec3 away(hit.point.x - centerAtContact.x, 0.0f, hit.point.z - centerAtContact.z);
        const float length = glm::length(away);
        away = length > 1e-4f ? away * (kProbeInset / length) : glm::vec3(0.0f);
        const btVector3 from = ToBt(hit.point + away + glm::vec3(0, kProbeHeight, 0));
        const btVector3 to = ToBt(hit.point + away - glm::vec3(0, kProbeHeight, 0));
        ProbeRay ray(from, to, self_);
        world_.rayTest(from, to, ray);
        return ray.hasHit() && Walkable(ToGlm(ray.m_hitNormalWorld.normalized()));
    }

    static float Progress(glm::vec3 moved, glm::vec3 wanted) {
        const float length = glm::length(wanted);
        return length > 0.0f ? glm::dot(moved, wanted) / length : 0.0f;
    }

    static glm::vec3 Flatten(glm::vec3 normal) {
        const glm::vec3 flat(normal.x, 0.0f, normal.z);
        const float length = glm::length(flat);
        return length > 1e-4f ? flat / length : normal;
    }

    // Moves along `motion`, sliding along what it hits: along one plane, then along the crease
    // of two, and stopping in the corner of three. It never turns back against `motion`, which
    // keeps it from shaking in corners.
    Slid Slide(glm::vec3 position, glm::vec3 motion, Pass pass) const {
        Slid out;
        out.position = position;
        glm::vec3 remaining = motion;
        glm::vec3 firstPlane(0.0f);
        int planes = 0;
        for (int i = 0; i < kMaxSlides; ++i) {
            const float length = glm::length(remaining);
            if (length < kMinMove) {
                break;
            }
            const SweepHit hit = Sweep(out.position, remaining);
            if (!hit.hit) {
                out.position += remaining;
                break;
            }
            const glm::vec3 direction = remaining / length;
            const float travel = length * hit.fraction;
            out.position += direction * std::max(0.0f, travel - kSeparation);
            out.hit = true;
            glm::vec3 plane = hit.normal;
            if (pass == Pass::Side && !Walkable(plane)) {
                // A wall or a steep slope stops the walk; it must not lift the controller.
                out.blocked = true;
                plane = Flatten(plane);
            }
            if (pass == Pass::Down && IsGround(hit, out.position)) {
                out.grounded = true;
                break;
            }
            glm::vec3 left = direction * (length - travel);
            if (pass == Pass::Side && !out.blocked && plane.y > 0.1f) {
                // Up a walkable slope: along it, at the full sideways distance, so that the
                // controller keeps its pace on ramps.
                left.y = -(plane.x * left.x + plane.z * left.z) / plane.y;
            } else {
                left -= plane * glm::dot(left, plane);
            }
            if (planes == 1 && glm::dot(left, firstPlane) < 0.0f) {
                const glm::vec3 crease = glm::cross(firstPlane, plane);
                const float creaseLength = glm::length(crease);
                left = creaseLength > 1e-4f
                           ? crease * (glm::dot(left, crease) / (creaseLength * creaseLength))
                           : glm::vec3(0.0f);
            } else if (planes >= 2) {
                left = glm::vec3(0.0f);
            }
            if (planes == 0) {
                firstPlane = plane;
            }
            ++planes;
            if (glm::dot(left, motion) <= 0.0f) {
                break;
            }
            remaining = left;
        }
        return out;
    }

    // The sideways move again, lifted by the step offset and set down on what is below. It
    // counts only when it lands on ground no higher than the step offset above the feet.
    bool TryStep(glm::vec3 position, glm::vec3 across, Slid& out) const {
        const SweepHit up = Sweep(position, {0.0f, stepOffset_, 0.0f});
        const float lift =
            up.hit ? std::max(0.0f, stepOffset_ * up.fraction - kSeparation) : stepOffset_;
        if (lift < kMinMove) {
            return false;
        }
        Slid moved = Slide(position + glm::vec3(0.0f, lift, 0.0f), across, Pass::Side);
        const float reach = lift + 2.0f * kSeparation;
        const SweepHit down = Sweep(moved.position, {0.0f, -reach, 0.0f});
        if (!down.hit) {
            return false;
        }
        const float travel = reach * down.fraction;
        const float feet = position.y - halfHeight_;
        if (down.point.y - feet > stepOffset_ + 1e-3f ||
            !IsGround(down, moved.position - glm::vec3(0.0f, travel, 0.0f))) {
            return false;
        }
        moved.position.y -= std::max(0.0f, travel - kSeparation);
        out = moved;
        return true;
    }

    // Down by `fall`, or by up to `fall + snap` when ground lies within that.
    Slid Descend(glm::vec3 position, float fall, float snap) const {
        Slid out;
        const float reach = fall + snap;
        const SweepHit hit = Sweep(position, {0.0f, -reach, 0.0f});
        const float travel = reach * hit.fraction;
        if (hit.hit && IsGround(hit, position - glm::vec3(0.0f, travel, 0.0f))) {
            out.position = position - glm::vec3(0.0f, std::max(0.0f, travel - kSeparation), 0.0f);
            out.grounded = true;
            return out;
        }
        if (!hit.hit || travel >= fall) {
            out.position = position - glm::vec3(0.0f, fall, 0.0f);
            return out;
        }
        // A steep slope within the fall: slide down along it.
        const glm::vec3 at = position - glm::vec3(0.0f, std::max(0.0f, travel - kSeparation), 0.0f);
        return Slide(at, {0.0f, -(fall - travel), 0.0f}, Pass::Down);
    }

    btCollisionWorld& world_;
    const btCollisionObject& self_;
    btCapsuleShape shell_;
    btCollisionObject probe_;
    float halfHeight_;
    float minGroundY_;
    float stepOffset_;
};

} // namespace

std::optional<CharacterMove> BulletPhysics::MoveCharacter(ColliderHandle handle, glm::vec3 motion) {
    ColliderProxy* proxy = colliderHandles_.Find(handle);
    if (proxy == nullptr || !proxy->isCharacter || !IsFinite(motion)) {
        return std::nullopt;
    }
    const auto& controller = static_cast<const CharacterController&>(*proxy->collider);
    if (autoSyncTransforms()) {
        SyncIfNeeded();
    } else {
        SyncCollider(*proxy, false);
    }
    if (proxy->state != ColliderState::Standalone) {
        return std::nullopt;
    }
    const ScaledShape& shape = proxy->scaled;
    CharacterMotion solver(*world_, *proxy->object, shape.radius, shape.halfLength,
                           std::max(0.0f, controller.skinWidth()), controller.slopeLimit(),
                           controller.stepOffset());
    const glm::vec3 start = ToGlm(proxy->object->getWorldTransform().getOrigin());
    const Moved moved = solver.Move(start, motion, controller.isGrounded());
    const glm::vec3 delta = moved.position - start;

    Transform& transform = *proxy->collider->transform();
    transform.setPosition(transform.position() + delta);
    // Its own capsule follows at once, for queries made before the next sync, which finds it
    // up to date and looks again only at what rides on the controller.
    UpdatePose(*proxy);
    StoreChain(*proxy);
    return CharacterMove{delta, moved.flags};
}
