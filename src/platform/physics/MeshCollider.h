// A static triangle mesh for level geometry: `vertices` and `triangles` (three indices into
// `vertices` per triangle), and/or a `sharedMesh` from a mesh file, and/or a built-in `primitive`:
// "plane" (10 x 10 across x and z, facing +y) or "cube" (1 x 1 x 1 around the origin). Ray casts
// hit the front faces only; the front is the side (b - a) x (c - a) points to. On a moving
// Rigidbody it follows the body but takes no part in its motion.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

#include <cstdint>
#include <string>
#include <vector>

class MeshCollider : public Collider {
    REFLECT_COMPONENT(MeshCollider)
public:
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<std::int32_t>& triangles() const { return triangles_; }
    const AssetRef<CollisionMesh>& sharedMesh() const { return sharedMesh_; }
    void setSharedMesh(AssetRef<CollisionMesh> mesh);
    std::string primitive() const { return primitive_; }
    void setPrimitive(std::string value);

    // Replaces the triangles.
    void SetMesh(std::vector<glm::vec3> newVertices, std::vector<std::int32_t> newTriangles);

    // The whole triangle list: the given triangles, the shared mesh's, then the primitive's. False,
    // with `problem` set, for an index out of range, a count not a multiple of three, a non-finite
    // vertex or an unknown primitive.
    bool BuildTriangles(std::vector<glm::vec3>& points, std::vector<std::int32_t>& indices,
                        std::string& problem) const;

    ColliderShape Shape() const override;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<std::int32_t> triangles_;
    AssetRef<CollisionMesh> sharedMesh_;
    std::string primitive_;
    std::uint32_t revision_ = 0;
};
