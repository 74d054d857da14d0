// A skinned triangle mesh as the generator builds it: patches of tube surfaces become vertices
// with bone weights, and the whole is written as a mesh file the game loads.
#pragma once

#include "SurfaceTube.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A grid over part of a tube: rows along the tube, segments around it.
struct TubePatch {
    const SurfaceTube* tube = nullptr;
    int rows = 8;
    int segments = 16;
    // Around the tube; a full turn closes the grid.
    float theta0 = 0.0f;
    float theta1 = 6.2831853f;
    // Where row s (0 .. 1, spaced more tightly near both ends) lies along the tube, by theta.
    std::function<float(float s, float theta)> u;
    float offset = 0.0f;
    // Extra distance out of the surface by place (hair volume); may be empty.
    std::function<float(float u, float theta)> extraOffset;
    bool withBump = false;
    // A lip back to the skin at an open end, so the edge of a garment has no gap.
    bool hemStart = false;
    bool hemEnd = false;
    // Where it holds (at a quad's middle), the quad is left out: a hole torn in the cloth.
    std::function<bool(float u, float theta)> hole;

    // A patch over u0 .. u1 everywhere around.
    static TubePatch Band(const SurfaceTube& tube, float u0, float u1, int rows, int segments,
                          float offset);
};

class SkinnedMesh {
public:
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    std::vector<BoneWeights> weights;

    void Add(const TubePatch& patch);
    // Smooth normals from the triangles around each vertex.
    void ComputeNormals();
    // The binary mesh file (.mesh): positions, normals, indices, four bone indices and weights
    // a vertex, and one bind pose per bone.
    bool Write(const std::string& path, const std::vector<glm::mat4>& bindPoses,
               std::string& error) const;

private:
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward);
};
