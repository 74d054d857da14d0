// Triangles for mesh colliders, kept in a mesh file (assets/meshes/<name>.mesh or the build's
// generated meshes) and shared by every collider that names it.
#pragma once

#include "platform/core/Asset.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CollisionMesh : public Asset {
public:
    static constexpr const char* kKind = "collisionmesh";

    std::vector<glm::vec3> vertices;
    std::vector<std::int32_t> triangles; // three indices into vertices a triangle

    // The triangles of the mesh file at `path`; nullptr and `error` on any fault.
    static std::shared_ptr<CollisionMesh> Load(const std::string& path, std::string& error);
};
