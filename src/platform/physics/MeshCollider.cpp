/*
 * Joins up to three sources of triangles into one list, and gives the physics world a small key
 * that shows when that list may have changed. BuildTriangles does the full checking and copying.
 * Shape reads only sizes, a counter, the primitive's name and the shared mesh's pointer, so its
 * cost does not grow with the number of triangles.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <functional>

REFLECT_BEGIN(MeshCollider, Collider) {
    // The lists are written in place by scene loading, before the collider joins the world.
    t.Field("vertices", &MeshCollider::vertices_);
    t.Field("triangles", &MeshCollider::triangles_);
    t.Field("sharedMesh", &MeshCollider::sharedMesh_);
    t.Property("primitive", &MeshCollider::primitive, &MeshCollider::setPrimitive);
}

namespace {

void AddQuad(std::vector<glm::vec3>& points, std::vector<std::int32_t>& indices, glm::vec3 a,
             glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // Indices start after the points already present: with 8 points in the list, the quad's
    // triangles are 8, 9, 10 and 8, 10, 11.
    const auto first = static_cast<std::int32_t>(points.size());
    points.insert(points.end(), {a, b, c, d});
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void AddPlane(std::vector<glm::vec3>& points, std::vector<std::int32_t>& indices) {
    // This corner order makes (b - a) x (c - a) equal (0, 100, 0), so the front faces up.
    AddQuad(points, indices, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
}

void AddCube(std::vector<glm::vec3>& points, std::vector<std::int32_t>& indices) {
    // Each face as (outward normal, u, v) with u x v = normal, so that its quad winds to the
    // front.
    const glm::vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const glm::vec3 faces[6][3] = {{x, y, z},  {-x, z, y}, {y, z, x},
                                   {-y, x, z}, {z, x, y},  {-z, y, x}};
    for (const auto& face : faces) {
        const glm::vec3 n = face[0] * 0.5f;
        const glm::vec3 u = face[1] * 0.5f;
        const glm::vec3 v = face[2] * 0.5f;
        // For the first face this gives (0.5, -0.5, -0.5), (0.5, 0.5, -0.5), (0.5, 0.5, 0.5) and
        // (0.5, -0.5, 0.5). Faces share no points, so the cube adds 24 points and 36 indices.
        AddQuad(points, indices, n - u - v, n + u - v, n + u + v, n - u + v);
    }
}

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void MeshCollider::SetMesh(std::vector<glm::vec3> newVertices,
                           std::vector<std::int32_t> newTriangles) {
    vertices_ = std::move(newVertices);
    triangles_ = std::move(newTriangles);
    // New lists may have the same sizes as the old ones, and Shape does not read their contents;
    // the counter is what changes the key then.
    ++revision_;
    ShapeChanged();
}

void MeshCollider::setSharedMesh(AssetRef<CollisionMesh> mesh) {
    sharedMesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::setPrimitive(std::string value) {
    primitive_ = std::move(value);
    ShapeChanged();
}

bool MeshCollider::BuildTriangles(std::vector<glm::vec3>& points,
                                  std::vector<std::int32_t>& indices, std::string& problem) const {
    points.clear();
    indices.clear();
    // An empty list passes, so a collider may consist of a shared mesh or a primitive alone.
    if (triangles_.size() % 3 != 0) {
        problem = "its triangle list has " + std::to_string(triangles_.size()) +
                  " indices, not a multiple of three";
        return false;
    }
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        // Only its own vertices count here, so an index cannot reach into the points appended
        // later from the other sources.
        if (triangles_[i] < 0 || static_cast<std::size_t>(triangles_[i]) >= vertices_.size()) {
            problem = "triangle index " + std::to_string(triangles_[i]) + " (at " +
                      std::to_string(i) + ") is outside its " + std::to_string(vertices_.size()) +
                      " vertices";
            return false;
        }
    }
    for (glm::vec3 v : vertices_) {
        if (!Finite(v)) {
            problem = "a vertex is not a finite number";
            return false;
        }
    }
    // Its own points go in first, so their indices need no shift.
    points = vertices_;
    indices = triangles_;
    if (sharedMesh_) {
        // Its indices were checked against its own vertices when it was read.
        const auto first = static_cast<std::int32_t>(points.size());
        points.insert(points.end(), sharedMesh_->vertices.begin(), sharedMesh_->vertices.end());
        for (std::int32_t index : sharedMesh_->triangles) {
            // With 4 points of its own, index 2 of the shared mesh becomes 6.
            indices.push_back(first + index);
        }
        // By now both lists are partly filled, so after a false result the caller must not use
        // them.
        if (!std::all_of(sharedMesh_->vertices.begin(), sharedMesh_->vertices.end(), Finite)) {
            problem = "a vertex of its shared mesh is not a finite number";
            return false;
        }
    }
    if (primitive_ == "plane") {
        AddPlane(points, indices);
    } else if (primitive_ == "cube") {
        AddCube(points, indices);
    } else if (!primitive_.empty()) {
        problem = "unknown primitive '" + primitive_ + "' (expected \"plane\" or \"cube\")";
        return false;
    }
    return true;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Mesh;
    std::size_t key = std::hash<std::string>{}(primitive_);
    for (std::size_t part : {std::size_t{revision_}, vertices_.size(), triangles_.size(),
                             std::hash<const CollisionMesh*>{}(sharedMesh_.get())}) {
        // Multiplying before each xor makes the order count: 3 vertices with 6 indices and 6
        // vertices with 3 indices mix differently. Overflow simply wraps, as the type is unsigned.
        key = key * 1000003u ^ part;
    }
    const auto wide = static_cast<std::uint64_t>(key); // size_t is 32 bits in the browser
    // Folds the upper half into the lower so that both affect the key. With a 32-bit size_t the
    // upper half is zero and the key passes unchanged.
    shape.meshKey = static_cast<std::uint32_t>(wide ^ (wide >> 32));
    return shape;
}
