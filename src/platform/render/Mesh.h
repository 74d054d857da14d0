// Triangle meshes kept on the CPU (physics and tests read them) and the built-in primitives.
#pragma once

#include "platform/core/Asset.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Triangles are wound so that cross(b - a, c - a) points out of the surface: clockwise when
// seen from outside in our left-handed world (+x right, +y up, +z forward).
class Mesh : public Asset {
public:
    static constexpr const char* kKind = "mesh";

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    // Skinning, all empty for a rigid mesh. Each vertex follows up to four bones: boneIndices
    // name them (into bindPoses) and boneWeights say how much each pulls. bindPoses[i] takes a
    // point from this mesh's space into bone i's space as it stood when the mesh was bound:
    // inverse(bone's world matrix) * (renderer's world matrix), both at bind time.
    static constexpr std::size_t kMaxBones = 32;
    std::vector<glm::u8vec4> boneIndices;
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::mat4> bindPoses;
    // Weights for every vertex and 1 to kMaxBones bind poses: the renderer can bend it.
    bool hasSkin() const;

    // Call after changing the arrays so the renderer uploads them again; it also refreshes the
    // bounds.
    void MarkModified();
    std::uint32_t version() const { return version_; }
    // An axis-aligned box around the vertices, in the mesh's own space.
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }

    // The shapes the "mesh" asset kind offers by name. Sizes follow the usual conventions:
    // a unit cube, a sphere of diameter 1, a capsule and a cylinder 2 high and 1 wide (both
    // along y), a 10 x 10 plane facing +y, and a unit quad facing -z (toward a default camera).
    static Mesh Cube();
    static Mesh Sphere(int segments = 32, int rings = 20);
    static Mesh Capsule(int segments = 24, int capRings = 8);
    static Mesh Cylinder(int segments = 24);
    static Mesh Plane(int cells = 10);
    static Mesh Quad();
    // Nullptr for a name that is none of Cube, Sphere, Capsule, Cylinder, Plane, Quad.
    static std::shared_ptr<Mesh> CreatePrimitive(const std::string& name);

    // A mesh from file data: flat arrays "vertices" and "normals" (3 numbers a vertex),
    // "indices" (3 a triangle), optional "uvs" (2 a vertex), and for a skinned mesh
    // "boneIndices" with "boneWeights" (4 a vertex) and "bindPoses" (16 numbers each, column
    // by column). Nullptr and a message naming the key on any fault.
    static std::shared_ptr<Mesh> FromJson(const nlohmann::json& data, std::string& error);
    // A mesh from the bytes of a binary mesh file (MeshFile.h), checked as FromJson checks.
    static std::shared_ptr<Mesh> FromMeshFile(std::span<const std::byte> bytes, std::string& error);
    // The file a non-primitive mesh is read from: assets/meshes/<name>.mesh or .json, else the
    // one the build generated. True with an empty `path` when there is none; false with `error`
    // (naming the file) for one that leads outside its folder or cannot be looked up.
    static bool FindFile(const std::string& name, std::string& path, std::string& error);
    // Reads the file FindFile found, binary or JSON.
    static std::shared_ptr<Mesh> Load(const std::string& path, std::string& error);

private:
    std::uint32_t version_ = 0;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
};
