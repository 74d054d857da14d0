#include "platform/render/Mesh.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>

namespace {

// One point of a profile that is spun around the y axis: its distance from the axis, its
// height, and the normal in the (radial, y) plane.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadial;
    float normalY;
};

void AddVertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    mesh.vertices.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
}

// Quad a b c d with a at (row, column), b one row down, c one row down and one column on, d one
// column on, wound outward for profiles that run from top to bottom.
void AddOutwardQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                    std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, d, c, a, c, b});
}

// Spins a profile (top to bottom) around y; u runs around, v from the bottom (0) to the top (1).
void AddRevolution(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const float top = profile.front().y;
    const float bottom = profile.back().y;
    const float height = std::max(top - bottom, 1e-6f);
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float phi = u * glm::two_pi<float>();
            const float c = std::cos(phi);
            const float s = std::sin(phi);
            AddVertex(mesh, {p.radius * c, p.y, p.radius * s},
                      glm::normalize(glm::vec3(p.normalRadial * c, p.normalY, p.normalRadial * s)),
                      {u, (p.y - bottom) / height});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t k = 0; k + 1 < profile.size(); ++k) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            const std::uint32_t a = base + k * stride + j;
            AddOutwardQuad(mesh, a, a + stride, a + stride + 1, a + 1);
        }
    }
}

// A flat disc at height y facing up (+y) or down.
void AddDisc(Mesh& mesh, float radius, float y, bool facingUp, int segments) {
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
    AddVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float phi =
            static_cast<float>(j) / static_cast<float>(segments) * glm::two_pi<float>();
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        AddVertex(mesh, {radius * c, y, radius * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        const std::uint32_t rim = centre + 1 + j;
        if (facingUp) {
            mesh.indices.insert(mesh.indices.end(), {centre, rim + 1, rim});
        } else {
            mesh.indices.insert(mesh.indices.end(), {centre, rim, rim + 1});
        }
    }
}

// Points of a half circle of `radius` around height `centreY`, from polar angle `from` to `to`.
void AddArc(std::vector<ProfilePoint>& profile, float radius, float centreY, float from, float to,
            int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float theta = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        // sin(pi) is not quite 0 in floats: a pole must close exactly, or its thin triangles
        // turn inside out.
        const float s = std::abs(theta - glm::pi<float>()) < 1e-5f ? 0.0f : std::sin(theta);
        const float c = std::cos(theta);
        profile.push_back({radius * s, centreY + radius * c, s, c});
    }
}

} // namespace

void Mesh::MarkModified() {
    ++version_;
    if (vertices.empty()) {
        boundsMin_ = boundsMax_ = glm::vec3(0.0f);
        return;
    }
    boundsMin_ = boundsMax_ = vertices.front();
    for (const glm::vec3& v : vertices) {
        boundsMin_ = glm::min(boundsMin_, v);
        boundsMax_ = glm::max(boundsMax_, v);
    }
}

Mesh Mesh::Cube() {
    struct Face {
        glm::vec3 normal, u, v; // u: right and v: up as seen from outside; cross(u, v) = -normal
    };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    Mesh mesh;
    for (const Face& f : faces) {
        const auto a = static_cast<std::uint32_t>(mesh.vertices.size());
        const glm::vec3 centre = f.normal * 0.5f;
        AddVertex(mesh, centre - 0.5f * f.u - 0.5f * f.v, f.normal, {0, 0});
        AddVertex(mesh, centre + 0.5f * f.u - 0.5f * f.v, f.normal, {1, 0});
        AddVertex(mesh, centre + 0.5f * f.u + 0.5f * f.v, f.normal, {1, 1});
        AddVertex(mesh, centre - 0.5f * f.u + 0.5f * f.v, f.normal, {0, 1});
        mesh.indices.insert(mesh.indices.end(), {a, a + 2, a + 1, a, a + 3, a + 2});
    }
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Sphere(int segments, int rings) {
    std::vector<ProfilePoint> profile;
    AddArc(profile, 0.5f, 0.0f, 0.0f, glm::pi<float>(), rings);
    Mesh mesh;
    AddRevolution(mesh, profile, segments);
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Capsule(int segments, int capRings) {
    // Two half spheres of radius 0.5 whose centres sit 0.5 above and below the middle; the
    // repeated equator rows make the straight part between them.
    std::vector<ProfilePoint> profile;
    AddArc(profile, 0.5f, 0.5f, 0.0f, glm::half_pi<float>(), capRings);
    AddArc(profile, 0.5f, -0.5f, glm::half_pi<float>(), glm::pi<float>(), capRings);
    Mesh mesh;
    AddRevolution(mesh, profile, segments);
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Cylinder(int segments) {
    Mesh mesh;
    AddRevolution(mesh, {{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}}, segments);
    AddDisc(mesh, 0.5f, 1.0f, true, segments);
    AddDisc(mesh, 0.5f, -1.0f, false, segments);
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Plane(int cells) {
    Mesh mesh;
    const float size = 10.0f;
    for (int row = 0; row <= cells; ++row) {
        for (int col = 0; col <= cells; ++col) {
            const glm::vec2 uv(static_cast<float>(col) / static_cast<float>(cells),
                               static_cast<float>(row) / static_cast<float>(cells));
            AddVertex(mesh, {(uv.x - 0.5f) * size, 0.0f, (uv.y - 0.5f) * size}, {0, 1, 0}, uv);
        }
    }
    const auto stride = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(cells); ++row) {
        for (std::uint32_t col = 0; col < static_cast<std::uint32_t>(cells); ++col) {
            const std::uint32_t a = row * stride + col; // (x0, z0); b is +x, d is +z
            const std::uint32_t b = a + 1, c = a + stride + 1, d = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, c, b, a, d, c});
        }
    }
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Quad() {
    Mesh mesh;
    const glm::vec3 normal(0, 0, -1);
    AddVertex(mesh, {-0.5f, -0.5f, 0}, normal, {0, 0});
    AddVertex(mesh, {0.5f, -0.5f, 0}, normal, {1, 0});
    AddVertex(mesh, {0.5f, 0.5f, 0}, normal, {1, 1});
    AddVertex(mesh, {-0.5f, 0.5f, 0}, normal, {0, 1});
    mesh.indices = {0, 2, 1, 0, 3, 2};
    mesh.MarkModified();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(const std::string& name) {
    using Builder = Mesh (*)();
    static const std::pair<const char*, Builder> kPrimitives[] = {
        {"Cube", [] { return Cube(); }},       {"Sphere", [] { return Sphere(); }},
        {"Capsule", [] { return Capsule(); }}, {"Cylinder", [] { return Cylinder(); }},
        {"Plane", [] { return Plane(); }},     {"Quad", [] { return Quad(); }},
    };
    for (const auto& [primitiveName, build] : kPrimitives) {
        if (name == primitiveName) {
            return std::make_shared<Mesh>(build());
        }
    }
    return nullptr;
}

namespace {
const bool kMeshLoaderRegistered = [] {
    Assets::RegisterLoader(
        Mesh::kKind, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            auto mesh = Mesh::CreatePrimitive(name);
            if (!mesh) {
                error = "no mesh called '" + name +
                        "' (built-in: Cube, Sphere, Capsule, Cylinder, Plane, Quad)";
            }
            return mesh;
        });
    return true;
}();
} // namespace
