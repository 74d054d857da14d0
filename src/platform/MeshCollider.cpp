/*
 * Holds a triangle mesh for collision, made of its own vertices and triangles plus an optional
 * built-in plane or cube. BuildTriangles checks the data and writes out the combined geometry,
 * with a readable problem when it fails. Shape carries no geometry, only a key computed from the
 * mesh's revision, sizes and primitive name.
 */
#include "platform/MeshCollider.h"

#include <cmath>
#include <functional>

REFLECT_BEGIN(MeshCollider, Collider) {
    t.Field("vertices", &MeshCollider::vertices);
    t.Field("triangles", &MeshCollider::triangles);
    t.Field("primitive", &MeshCollider::primitive);
}

namespace {

// Splits the quad a, b, c, d along its a-c diagonal into two triangles that keep its winding.
// Indices start at the current point count, so with 4 points already present it adds 4, 5, 6 and
// 4, 6, 7.
void AddQuad(std::vector<glm::vec3>& points, std::vector<std::int32_t>& indices, glm::vec3 a,
             glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    const auto first = static_cast<std::int32_t>(points.size());
    points.insert(points.end(), {a, b, c, d});
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// A 10 by 10 square at y = 0; this corner order makes its triangles wind to face up, along +y.
void AddPlane(std::vector<glm::vec3>& points, std::vector<std::int32_t>& indices) {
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
        // Each face gets four corners of its own, 24 in all. For the first face they run from
        // (0.5, -0.5, -0.5) through (0.5, 0.5, -0.5), giving a cube of edge 1 around the origin.
        AddQuad(points, indices, n - u - v, n + u - v, n + u + v, n - u + v);
    }
}

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Raises the revision so that the key in Shape is computed from a new value even if the new mesh
// has as many vertices and indices as the old one. Writing the vectors directly does not do this.
void MeshCollider::SetMesh(std::vector<glm::vec3> newVertices,
                           std::vector<std::int32_t> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    ++revision_;
}

// The return value decides whether the output may be used: after an unknown primitive, the lists
// already hold the collider's own triangles. An empty mesh without a primitive succeeds with empty
// lists.
bool MeshCollider::BuildTriangles(std::vector<glm::vec3>& points,
                                  std::vector<std::int32_t>& indices, std::string& problem) const {
    points.clear();
    indices.clear();
    if (triangles.size() % 3 != 0) {
        problem = "its triangle list has " + std::to_string(triangles.size()) +
                  " indices, not a multiple of three";
        return false;
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        // The sign is tested before the cast, which would turn a negative index into a huge
        // unsigned one.
        if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= vertices.size()) {
            problem = "triangle index " + std::to_string(triangles[i]) + " (at " +
                      std::to_string(i) + ") is outside its " + std::to_string(vertices.size()) +
                      " vertices";
            return false;
        }
    }
    for (glm::vec3 v : vertices) {
        if (!Finite(v)) {
            problem = "a vertex is not a finite number";
            return false;
        }
    }
    // The collider's own mesh goes in first, so its indices stay valid unchanged; the primitive's
    // are offset by AddQuad.
    points = vertices;
    indices = triangles;
    if (primitive == "plane") {
        AddPlane(points, indices);
    } else if (primitive == "cube") {
        AddCube(points, indices);
    } else if (!primitive.empty()) {
        problem = "unknown primitive '" + primitive + "' (expected \"plane\" or \"cube\")";
        return false;
    }
    return true;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape shape{};
    shape.kind = ColliderShape::Kind::Mesh;
    std::size_t key = std::hash<std::string>{}(primitive);
    for (std::size_t part : {std::size_t{revision_}, vertices.size(), triangles.size()}) {
        // Multiplying before each part is mixed in makes their order count, so 3 vertices with 6
        // indices are not treated like 6 with 3.
        key = key * 1000003u ^ part;
    }
    shape.meshKey = static_cast<std::uint32_t>(key ^ (key >> 32));
    return shape;
}
