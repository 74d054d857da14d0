// GPU copies of meshes: uploaded at first use, again when a mesh's version changes, and freed
// once the mesh itself is gone.
#pragma once

#include "platform/render/MeshDetail.h"
#include "platform/render/backend/GlApi.h"

#include <glm/gtc/type_precision.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

class Mesh;

struct GlMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint skinBuffer = 0; // bone indices and weights, for meshes that have them
    GLsizei indexCount = 0;
    // A run of the index buffer.
    struct Triangles {
        GLsizei indexCount = 0;
        std::size_t offset = 0; // in bytes
    };
    // The triangles of each MeshDetail level: a figure's coarse copies follow its own in the
    // index buffer; a level that would gain nothing, and every level of any other mesh, repeats
    // the one before it.
    std::array<Triangles, MeshDetail::kLevels> detail{};
    // The longest side of the mesh's box over the length of its diagonal: how wide a cell of
    // MeshDetail's grid is against the mesh's bounding sphere.
    float longestOverDiagonal = 0.0f;
    bool skinned = false;
    // A closed box filling its bounds: it hides whatever lies behind it (ViewOccluders).
    bool solidBox = false;
};

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The GPU mesh, uploaded if needed; nullptr for an empty mesh.
    const GlMesh* Get(const std::shared_ptr<Mesh>& mesh);
    // Frees the copies of meshes that no longer exist.
    void ReleaseUnused();

    // A vertex's four bone weights as the GPU holds them: bytes read back as n / 255, scaled
    // to add up to exactly 255 (the shader normalises them again). Weights of 0, negative or
    // not a number pull nothing; a vertex with no weight at all stays at zero.
    static glm::u8vec4 PackSkinWeights(const glm::vec4& weights);

private:
    struct Entry {
        std::weak_ptr<Mesh> source; // tells a freed mesh from a new one at the same address
        std::uint32_t version = 0;
        GlMesh gpu;
    };

    static void Upload(const Mesh& mesh, GlMesh& gpu);
    // Into the bound vertex array's index buffer: the mesh's triangles, then any coarse copy.
    static void UploadIndices(const Mesh& mesh, GlMesh& gpu);
    static void Free(GlMesh& gpu);

    std::unordered_map<const Mesh*, Entry> entries_;
};
