// Triangle meshes kept on the CPU (physics and tests read them) and the built-in primitives.
#pragma once

#include "platform/core/Asset.h"

#include <glm/glm.hpp>

#include <cstdint>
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

private:
    std::uint32_t version_ = 0;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
};
