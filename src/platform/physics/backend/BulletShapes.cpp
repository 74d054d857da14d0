// Bullet shapes for colliders, their poses, and the bookkeeping that ties Bullet's objects back
// to the colliders.
#include "platform/core/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/backend/BulletTypes.h"

#include <algorithm>
#include <cstdio>

namespace {

// Each %g takes at most about a dozen characters, so three of them and the punctuation fit in the
// buffer; snprintf would cut the text short before overrunning it.
std::string Describe(glm::vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

// Zero passes, so a flat or point-sized shape is allowed; NaN and both infinities fail along with
// negative values.
bool NonNegative(float value) {
    return std::isfinite(value) && value >= 0.0f;
}

bool BuildBox(ColliderProxy& proxy, const ColliderShape& shape, glm::vec3 scale,
              std::string& problem) {
    if (!NonNegative(shape.size.x) || !NonNegative(shape.size.y) || !NonNegative(shape.size.z)) {
        problem = "its size " + Describe(shape.size) + " is negative or not a number";
        return false;
    }
    // The scale arrives here as magnitudes, so the half extents can't turn negative. Size (2, 1,
    // 4) at scale (3, 1, 0.5) gives (3, 0.5, 1). They are kept in `scaled` as well because
    // ShapeContains and the box ray test work from them, not from Bullet's shape.
    proxy.scaled.halfExtents = shape.size * scale * 0.5f;
    proxy.shape = std::make_unique<btBoxShape>(ToBt(proxy.scaled.halfExtents));
    return true;
}

bool BuildSphere(ColliderProxy& proxy, const ColliderShape& shape, glm::vec3 scale,
                 std::string& problem) {
    if (!NonNegative(shape.radius)) {
        problem = "its radius " + std::to_string(shape.radius) + " is negative or not a number";
        return false;
    }
    // A sphere can't stretch unevenly, so the largest axis scale wins: radius 0.5 at scale (1, 3,
    // 2) becomes 1.5.
    proxy.scaled.radius = shape.radius * std::max({scale.x, scale.y, scale.z});
    proxy.shape = std::make_unique<btSphereShape>(proxy.scaled.radius);
    return true;
}

bool BuildCapsule(ColliderProxy& proxy, const ColliderShape& shape, glm::vec3 scale,
                  std::string& problem) {
    if (!NonNegative(shape.radius) || !NonNegative(shape.height)) {
        problem = "its radius " + std::to_string(shape.radius) + " or height " +
                  std::to_string(shape.height) + " is negative or not a number";
        return false;
    }
    // This has to come before `direction` is used below to index the scale.
    if (shape.direction < 0 || shape.direction > 2) {
        problem = "its direction " + std::to_string(shape.direction) +
                  " is not an axis (0 = x, 1 = y, 2 = z)";
        return false;
    }
    const int axis = shape.direction;
    // The two axes other than the capsule's own; for axis 1 these are z and x. The wider one sets
    // the radius, as the cross-section must stay round.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    ScaledShape& out = proxy.scaled;
    out.axis = axis;
    out.radius = shape.radius * across;
    // The height includes both round caps: height 2 and radius 0.5 at scale 1 leave a half length
    // of 0.5. A height below the diameter would go negative, so it stops at 0 and the capsule
    // becomes a sphere.
    out.halfLength = std::max(0.0f, shape.height * scale[axis] * 0.5f - out.radius);
    // Bullet's capsules take the full distance between the cap centres, without the caps.
    const float straight = out.halfLength * 2.0f;
    if (axis == 0) {
        proxy.shape = std::make_unique<btCapsuleShapeX>(out.radius, straight);
    } else if (axis == 1) {
        proxy.shape = std::make_unique<btCapsuleShape>(out.radius, straight);
    } else {
        proxy.shape = std::make_unique<btCapsuleShapeZ>(out.radius, straight);
    }
    return true;
}

// Takes the scale with its signs, unlike the other builders, because a mirrored mesh needs its
// winding corrected.
bool BuildMesh(ColliderProxy& proxy, glm::vec3 signedScale, std::string& problem) {
    const auto* collider = dynamic_cast<const MeshCollider*>(proxy.collider);
    std::vector<glm::vec3> points;
    std::vector<std::int32_t> indices;
    if (collider == nullptr || !collider->BuildTriangles(points, indices, problem)) {
        return false;
    }
    if (indices.empty()) {
        return false; // nothing to collide with, and nothing wrong either
    }
    // Each point is finite and the scale is, but their product need not be.
    for (const glm::vec3& point : points) {
        // For example, a coordinate of 1e30 at scale 1e10 overflows to infinity.
        if (!IsFinite(point * signedScale)) {
            problem = "its scale " + Describe(signedScale) + " takes the vertex " +
                      Describe(point) + " beyond the range of a float";
            return false;
        }
    }
    // A mirroring scale turns the faces inside out; swapping two corners turns them back.
    const bool mirrored = signedScale.x * signedScale.y * signedScale.z < 0.0f;
    proxy.mesh = std::make_unique<btTriangleMesh>();
    proxy.mesh->preallocateIndices(static_cast<int>(indices.size()));
    // Stops before an incomplete last triple: seven indices give two triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3 a = points[static_cast<std::size_t>(indices[i])] * signedScale;
        glm::vec3 b = points[static_cast<std::size_t>(indices[i + 1])] * signedScale;
        glm::vec3 c = points[static_cast<std::size_t>(indices[i + 2])] * signedScale;
        // One or three negative axes mirror; two amount to a rotation, their product is positive
        // and the winding stays. Ray casts skip back faces, so a wrong winding would let rays
        // through the front.
        if (mirrored) {
            std::swap(b, c);
        }
        proxy.mesh->addTriangle(ToBt(a), ToBt(b), ToBt(c));
    }
    // The shape refers to the triangle mesh without copying it, so the proxy must keep `mesh`
    // alive as long as `shape`.
    proxy.shape = std::make_unique<btBvhTriangleMeshShape>(proxy.mesh.get(), true);
    return true;
}

} // namespace

// Replaces whatever shape the proxy had; on failure it is left with no shape, and `scaled` holds
// only the kind. False with an empty `problem` is not an error to report, as with a mesh that has
// no triangles.
bool BuildShape(ColliderProxy& proxy, const ColliderShape& shape, glm::vec3 scale,
                std::string& problem) {
    // The shape goes before the mesh it may still point into.
    proxy.shape.reset();
    proxy.mesh.reset();
    proxy.scaled = ScaledShape{};
    proxy.scaled.kind = shape.kind;
    problem.clear();
    if (!IsFinite(scale)) {
        problem = "its scale " + Describe(scale) + " is not a finite number";
        return false;
    }
    const glm::vec3 size = glm::abs(scale);
    bool built = false;
    switch (shape.kind) {
    case ColliderShape::Kind::Box:
        built = BuildBox(proxy, shape, size, problem);
        break;
    case ColliderShape::Kind::Sphere:
        built = BuildSphere(proxy, shape, size, problem);
        break;
    case ColliderShape::Kind::Capsule:
        built = BuildCapsule(proxy, shape, size, problem);
        break;
    case ColliderShape::Kind::Mesh:
        built = BuildMesh(proxy, scale, problem);
        break;
    }
    if (built) {
        // ProxyOf reads this pointer to get from a child of a body's compound back to its
        // collider, so the proxy must not change address while the shape lives.
        proxy.shape->setUserPointer(&proxy);
    }
    return built;
}

// `point` is in the collider's own space, centred and unrotated but with the scale already
// applied. The comparisons are strict: a point on the surface is outside, and a shape of zero size
// contains nothing. A mesh is treated as a surface with no inside.
bool ShapeContains(const ScaledShape& shape, glm::vec3 point) {
    switch (shape.kind) {
    case ColliderShape::Kind::Box: {
        const glm::vec3 d = glm::abs(point);
        return d.x < shape.halfExtents.x && d.y < shape.halfExtents.y && d.z < shape.halfExtents.z;
    }
    case ColliderShape::Kind::Sphere:
        return glm::dot(point, point) < shape.radius * shape.radius;
    case ColliderShape::Kind::Capsule: {
        glm::vec3 nearest(0.0f);
        // The nearest point on the segment between the cap centres. With half length 0.5 and
        // radius 0.5 along y, the point (0, 0.9, 0.2) is measured from (0, 0.5, 0): 0.16 + 0.04 is
        // below 0.25, so it is inside.
        nearest[shape.axis] = std::clamp(point[shape.axis], -shape.halfLength, shape.halfLength);
        const glm::vec3 d = point - nearest;
        return glm::dot(d, d) < shape.radius * shape.radius;
    }
    case ColliderShape::Kind::Mesh:
        break;
    }
    return false;
}

// Reads the shape from `proxy.built`, so that must be up to date first. The pose carries no scale;
// the shape's dimensions already do.
btTransform ColliderWorldPose(const ColliderProxy& proxy) {
    const Transform& t = *proxy.transform;
    // A mesh carries its scale in its vertices, so it sits at the object's origin.
    const ColliderShape& shape = proxy.built.shape;
    const glm::vec3 origin =
        shape.kind == ColliderShape::Kind::Mesh ? t.position() : t.TransformPoint(shape.center);
    // An upright shape ignores the object's rotation, though its centre is still placed through
    // the transform.
    const glm::quat rotation = shape.upright ? glm::quat(1, 0, 0, 0) : t.rotation();
    return btTransform(ToBt(rotation), ToBt(origin));
}

btTransform BodyWorldPose(const Transform& transform) {
    return btTransform(ToBt(transform.rotation()), ToBt(transform.position()));
}

bool IsFinite(const btTransform& pose) {
    const btVector3& o = pose.getOrigin();
    const btQuaternion q = pose.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
           std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

// Walks from `from` up to but not including `stop`, matching each transform against the stored
// links. A pose difference doesn't end the walk, because a structural change higher up must take
// precedence.
PoseChain::Change PoseChain::Compare(const Transform* from, const Transform* stop) const {
    Change change = Change::None;
    std::size_t i = 0;
    for (const Transform* t = from; t != stop; t = t->parent(), ++i) {
        // Null here means the root was passed without meeting `stop`; the other two tests catch a
        // longer chain and a replaced parent.
        if (t == nullptr || i >= links_.size() || links_[i].transform != t) {
            return Change::Structure;
        }
        const Link& seen = links_[i];
        const glm::vec3 position = t->localPosition();
        const glm::quat rotation = t->localRotation();
        const glm::vec3 scale = t->localScale();
        if (!SameBits(seen.position, position) || !SameBits(seen.rotation, rotation) ||
            !SameBits(seen.scale, scale)) {
            change = Change::Pose;
        }
    }
    // A chain that got shorter matches all the way but leaves links over: two visited out of three
    // stored is a structural change.
    return i == links_.size() ? change : Change::Structure;
}

// Must visit transforms in the same order as Compare. If `stop` isn't above `from`, this ends
// quietly at the root, and a Compare with the same `stop` then reports Structure.
void PoseChain::Store(const Transform* from, const Transform* stop) {
    links_.clear();
    for (const Transform* t = from; t != nullptr && t != stop; t = t->parent()) {
        links_.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
    }
}

// Looks from the innermost shape outwards. A single triangle of a mesh has no owner of its own, so
// the search climbs to the shape that has one; without any, the object itself decides.
ColliderProxy* ProxyOf(const btCollisionObjectWrapper* wrapper) {
    for (const btCollisionObjectWrapper* w = wrapper; w != nullptr; w = w->m_parent) {
        if (void* owner = w->getCollisionShape()->getUserPointer()) {
            return static_cast<ColliderProxy*>(owner);
        }
    }
    return ProxyOf(wrapper->getCollisionObject(), -1);
}

// For a collider with its own object the index is ignored, which matters because a ray hit on a
// mesh passes a triangle number there. For a body it picks the compound's child, and -1 or an
// index out of range gives null.
ColliderProxy* ProxyOf(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kColliderObject) {
        return static_cast<ColliderProxy*>(object->getUserPointer());
    }
    const btCollisionShape* shape = object->getCollisionShape();
    if (object->getUserIndex() == kBodyObject && shape->isCompound() && childIndex >= 0) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < compound->getNumChildShapes()) {
            return static_cast<ColliderProxy*>(
                compound->getChildShape(childIndex)->getUserPointer());
        }
    }
    return nullptr;
}

// The null check keeps two colliders without a body from counting as one owner. Trigger tests use
// this to drop overlaps within one object or one body.
bool SameOwner(const ColliderProxy& a, const ColliderProxy& b) {
    return a.gameObject == b.gameObject || (a.body != nullptr && a.body == b.body);
}
