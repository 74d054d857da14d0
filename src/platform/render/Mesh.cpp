/*
 * Builds triangle meshes from three sources: shapes computed in code, JSON data and binary mesh
 * files. The round shapes come from a profile spun around the y axis, and the flat ones are laid
 * out vertex by vertex. File data is checked while it is copied into the mesh's arrays, and the
 * first fault ends the load with a message and no mesh. Every builder finishes with MarkModified,
 * because bounds and version do not follow the public arrays by themselves. The loader registered
 * at the end ties this together: a name is tried as a built-in shape first, then as a file.
 */
#include "platform/render/Mesh.h"

#include "platform/core/AssetPath.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/JsonFile.h"
#include "platform/core/MeshFile.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// One point of a profile that is spun around the y axis: its distance from the axis, its
// height, and the normal in the (radial, y) plane.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadial;
    float normalY;
};

// Grows the three arrays together, so one index finds a vertex's position, normal and uv.
void AddVertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    mesh.vertices.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
}

// Quad a b c d with a at (row, column), b one row down, c one row down and one column on, d one
// column on, wound outward for profiles that run from top to bottom.
void AddOutwardQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                    std::uint32_t d) {
    // On a cylinder's side near angle 0, d - a points along +z and c - a down and along +z, so
    // their cross product points along +x, away from the axis.
    mesh.indices.insert(mesh.indices.end(), {a, d, c, a, c, b});
}

// Spins a profile (top to bottom) around y; u runs around, v from the bottom (0) to the top (1).
void AddRevolution(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices are offset by the vertices already present, so a shape can be added to a mesh that
    // holds others. The profile must have at least one point and segments must be above 0, since
    // both are used unchecked below.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const float top = profile.front().y;
    const float bottom = profile.back().y;
    // The floor keeps v finite for a profile whose points all share one height.
    const float height = std::max(top - bottom, 1e-6f);
    for (const ProfilePoint& p : profile) {
        // Each row has segments + 1 vertices: the last sits where the first does but carries u = 1
        // instead of 0. Sharing one vertex would squeeze the whole texture backwards into the last
        // column.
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
    // Each pair of neighbouring rows gives a band of quads. With 32 segments and 20 rings a sphere
    // has 21 rows of 33 vertices, 693 in all, and 20 * 32 quads, which is 3840 indices. Writing k
    // + 1 on the left avoids subtracting from an unsigned size.
    for (std::uint32_t k = 0; k + 1 < profile.size(); ++k) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            const std::uint32_t a = base + k * stride + j;
            AddOutwardQuad(mesh, a, a + stride, a + stride + 1, a + 1);
        }
    }
}

// A flat disc at height y facing up (+y) or down.
void AddDisc(Mesh& mesh, float radius, float y, bool facingUp, int segments) {
    // The disc gets its own centre and rim vertices even where a side wall has vertices in the
    // same places, because its normals point straight up or down while the wall's point outward.
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
    AddVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float phi =
            static_cast<float>(j) / static_cast<float>(segments) * glm::two_pi<float>();
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        // The uv follows the rim's circle inside the unit square: angle 0 gives (1, 0.5), and a
        // quarter turn gives (0.5, 1).
        AddVertex(mesh, {radius * c, y, radius * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        const std::uint32_t rim = centre + 1 + j;
        // The angle runs from +x towards +z, so going from the next rim point back to this one
        // gives a normal along +y. The downward disc needs the opposite order.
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
    // Both ends are included, so `steps` intervals give steps + 1 points; steps must be above 0 or
    // the division yields no usable angle. Angle 0 is the top pole, half pi the equator and pi the
    // bottom pole, so rising angles give the top-to-bottom order AddRevolution expects.
    for (int i = 0; i <= steps; ++i) {
        const float theta = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        // sin(pi) is not quite 0 in floats: a pole must close exactly, or its thin triangles
        // turn inside out.
        const float s = std::abs(theta - glm::pi<float>()) < 1e-5f ? 0.0f : std::sin(theta);
        const float c = std::cos(theta);
        // On a circle the normal is the direction from the centre, so the sine and cosine serve
        // for both the position and the normal.
        profile.push_back({radius * s, centreY + radius * c, s, c});
    }
}

} // namespace

// The version goes up even for an empty mesh, so removing all vertices also counts as a change.
void Mesh::MarkModified() {
    ++version_;
    if (vertices.empty()) {
        boundsMin_ = boundsMax_ = glm::vec3(0.0f);
        return;
    }
    // Starting from a real vertex rather than the origin keeps the box tight: a mesh spanning x
    // from 5 to 6 would otherwise get a box from 0 to 6.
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
    // Each face has four vertices of its own, 24 in all with 36 indices, because the three faces
    // meeting at a corner need different normals there.
    Mesh mesh;
    for (const Face& f : faces) {
        const auto a = static_cast<std::uint32_t>(mesh.vertices.size());
        const glm::vec3 centre = f.normal * 0.5f;
        AddVertex(mesh, centre - 0.5f * f.u - 0.5f * f.v, f.normal, {0, 0});
        AddVertex(mesh, centre + 0.5f * f.u - 0.5f * f.v, f.normal, {1, 0});
        AddVertex(mesh, centre + 0.5f * f.u + 0.5f * f.v, f.normal, {1, 1});
        AddVertex(mesh, centre - 0.5f * f.u + 0.5f * f.v, f.normal, {0, 1});
        // From corner a the edges are u + v and then u, whose cross product is -cross(u, v), the
        // face's normal. Swapping u and v in one row of the table would turn that face inside out.
        mesh.indices.insert(mesh.indices.end(), {a, a + 2, a + 1, a, a + 3, a + 2});
    }
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Sphere(int segments, int rings) {
    std::vector<ProfilePoint> profile;
    // The arc runs from pole to pole, so `rings` counts the bands between rows and not the rows
    // themselves.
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
    // The profile is 2 high, so v is 0.75 at the upper equator row and 0.25 at the lower one: the
    // straight part takes the middle half of the texture.
    AddRevolution(mesh, profile, segments);
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Cylinder(int segments) {
    Mesh mesh;
    // Two points make the whole side, both with a purely radial normal, so the wall shades as
    // round while its edge with the discs stays sharp.
    AddRevolution(mesh, {{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}}, segments);
    AddDisc(mesh, 0.5f, 1.0f, true, segments);
    AddDisc(mesh, 0.5f, -1.0f, false, segments);
    mesh.MarkModified();
    return mesh;
}

Mesh Mesh::Plane(int cells) {
    Mesh mesh;
    const float size = 10.0f;
    // Rows and columns include both edges: 10 cells give 11 * 11 = 121 vertices and 200 triangles.
    // The corner with uv (0, 0) lies at (-5, 0, -5) and the one with (1, 1) at (5, 0, 5). cells
    // must be above 0, as it divides the uv.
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
            // c - a runs along +x and +z and b - a along +x, so their cross product points to +y,
            // the side the plane faces.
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
    // The edges (1, 1, 0) and (1, 0, 0) cross to (0, 0, -1), which agrees with the normal given to
    // the vertices.
    mesh.indices = {0, 2, 1, 0, 3, 2};
    mesh.MarkModified();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(const std::string& name) {
    using Builder = Mesh (*)();
    // The lambdas are needed because default arguments are not part of a function's type: Sphere
    // takes two ints and could not be stored as a Builder directly.
    static const std::pair<const char*, Builder> kPrimitives[] = {
        {"Cube", [] { return Cube(); }},       {"Sphere", [] { return Sphere(); }},
        {"Capsule", [] { return Capsule(); }}, {"Cylinder", [] { return Cylinder(); }},
        {"Plane", [] { return Plane(); }},     {"Quad", [] { return Quad(); }},
    };
    // The comparison is exact, so "cube" finds nothing. Each match builds a new mesh, which the
    // caller may change without touching earlier ones.
    for (const auto& [primitiveName, build] : kPrimitives) {
        if (name == primitiveName) {
            return std::make_shared<Mesh>(build());
        }
    }
    return nullptr;
}

namespace {

using nlohmann::json;

// Whether `value` is a list whose length is a multiple of `per`; a message naming `key` if not.
bool IsListOf(const json& value, const std::string& key, std::size_t per, const char* what,
              std::string& error) {
    if (!value.is_array()) {
        error = "'" + key + "' must be a list of " + what;
        return false;
    }
    // An empty list passes, since 0 is a multiple of everything; callers that need a certain
    // length compare it themselves.
    if (value.size() % per != 0) {
        error = "'" + key + "' has " + std::to_string(value.size()) +
                " numbers, not a multiple of " + std::to_string(per);
        return false;
    }
    return true;
}

// The numbers of array `key` as floats, `per` of them to an element; false with a message when
// the value is no array, its length is no multiple of `per`, or a number is not finite as a
// float (1e39 is a fine double but overflows one).
bool ReadFloats(const json& value, const std::string& key, std::size_t per, std::vector<float>& out,
                std::string& error) {
    if (!IsListOf(value, key, per, "numbers", error)) {
        return false;
    }
    // Clearing first lets a caller reuse one buffer for several arrays. After a failure it may
    // hold the numbers read before the bad one.
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& item = value[i];
        // Anything that is not a number becomes NaN, so the finite test below rejects strings,
        // nulls and nested lists too.
        const double number = item.is_number() ? item.get<double>() : NAN;
        // The range is tested while the value is still a double, because converting one beyond the
        // float range is undefined.
        if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max()) {
            error = "'" + key + "'[" + std::to_string(i) + "] is not a finite number";
            return false;
        }
        out.push_back(static_cast<float>(number));
    }
    return true;
}

// Whole numbers below `limit`, for indices into another array.
bool ReadIndices(const json& value, const std::string& key, std::size_t per, std::uint64_t limit,
                 const std::string& limitName, std::vector<std::uint32_t>& out,
                 std::string& error) {
    if (!IsListOf(value, key, per, "whole numbers", error)) {
        return false;
    }
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& item = value[i];
        const std::string where = "'" + key + "'[" + std::to_string(i) + "]";
        // Parsed JSON marks only whole numbers without a sign or fraction as unsigned, so -1 and
        // 2.0 both stop here.
        if (!item.is_number_unsigned()) {
            error = where + " is not a whole number of 0 or more";
            return false;
        }
        const auto index = item.get<std::uint64_t>();
        // With a limit of 4 the highest index accepted is 3; with a limit of 0 every index is
        // refused.
        if (index >= limit) {
            error = where + " = " + std::to_string(index) + " is not below the " + limitName +
                    " (" + std::to_string(limit) + ")";
            return false;
        }
        out.push_back(static_cast<std::uint32_t>(index));
    }
    return true;
}

} // namespace

bool Mesh::hasSkin() const {
    // The weights are tested for being non-empty because a mesh without vertices would otherwise
    // pass the size comparisons as 0 == 0. Only sizes are compared here; whether each bone index
    // names a bind pose is checked when FromJson reads them.
    return !bindPoses.empty() && bindPoses.size() <= kMaxBones && !boneWeights.empty() &&
           boneWeights.size() == vertices.size() && boneIndices.size() == vertices.size();
}

std::shared_ptr<Mesh> Mesh::FromJson(const json& data, std::string& error) {
    if (!data.is_object()) {
        error = "a mesh must be an object of arrays";
        return nullptr;
    }
    static const std::array<const char*, 7> kKeys = {
        "vertices", "normals", "uvs", "indices", "boneIndices", "boneWeights", "bindPoses"};
    // Unknown keys are refused so that a misspelt optional one, such as "uv", gives an error
    // instead of a mesh that quietly lacks its texture coordinates.
    for (const auto& item : data.items()) {
        const std::string& key = item.key();
        if (std::find_if(kKeys.begin(), kKeys.end(), [&](const char* k) { return key == k; }) ==
            kKeys.end()) {
            error = "unknown key '" + key + "'";
            return nullptr;
        }
    }
    // This must come before the reads below: the [] operator on constant JSON data may not be used
    // with a key that is absent.
    for (const char* key : {"vertices", "normals", "indices"}) {
        if (!data.contains(key)) {
            error = std::string("missing '") + key + "'";
            return nullptr;
        }
    }
    if (data.contains("boneIndices") != data.contains("boneWeights")) {
        error = "'boneIndices' and 'boneWeights' come together";
        return nullptr;
    }

    auto mesh = std::make_shared<Mesh>();
    std::vector<float> floats;
    if (!ReadFloats(data["vertices"], "vertices", 3, floats, error)) {
        return nullptr;
    }
    // Taken now because `floats` is refilled by each later array. Every per-vertex array is
    // measured against this count.
    const std::size_t vertexCount = floats.size() / 3;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        mesh->vertices.emplace_back(floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]);
    }
    if (!ReadFloats(data["normals"], "normals", 3, floats, error)) {
        return nullptr;
    }
    if (floats.size() != vertexCount * 3) {
        error = "'normals' has " + std::to_string(floats.size() / 3) + " normals for " +
                std::to_string(vertexCount) + " vertices";
        return nullptr;
    }
    for (std::size_t i = 0; i < vertexCount; ++i) {
        mesh->normals.emplace_back(floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]);
    }
    // Without this key uvs stays empty, so code reading it can't assume one pair per vertex.
    if (data.contains("uvs")) {
        if (!ReadFloats(data["uvs"], "uvs", 2, floats, error)) {
            return nullptr;
        }
        if (floats.size() != vertexCount * 2) {
            error = "'uvs' has " + std::to_string(floats.size() / 2) + " pairs for " +
                    std::to_string(vertexCount) + " vertices";
            return nullptr;
        }
        for (std::size_t i = 0; i < vertexCount; ++i) {
            mesh->uvs.emplace_back(floats[2 * i], floats[2 * i + 1]);
        }
    }
    // Read after the vertices because their count is the limit: with 4 vertices, an index of 4 is
    // refused. The group size of 3 ensures whole triangles.
    if (!ReadIndices(data["indices"], "indices", 3, vertexCount, "vertex count", mesh->indices,
                     error)) {
        return nullptr;
    }

    // The bind poses are read before the bone indices, which are checked against their number.
    // Bone indices given without bind poses meet a limit of 0 and fail unless the list is empty.
    if (data.contains("bindPoses")) {
        const json& poses = data["bindPoses"];
        if (!poses.is_array()) {
            error = "'bindPoses' must be a list of matrices";
            return nullptr;
        }
        if (poses.size() > kMaxBones) {
            error = "'bindPoses' has " + std::to_string(poses.size()) + " bones, more than " +
                    std::to_string(kMaxBones);
            return nullptr;
        }
        for (std::size_t i = 0; i < poses.size(); ++i) {
            const std::string key = "bindPoses[" + std::to_string(i) + "]";
            if (!ReadFloats(poses[i], key, 16, floats, error)) {
                return nullptr;
            }
            // ReadFloats accepts any multiple of 16, including 0 and 32, but make_mat4 reads
            // exactly 16 from the pointer, so the exact count is needed before the call.
            if (floats.size() != 16) {
                error = "'" + key + "' has " + std::to_string(floats.size()) + " numbers, not 16";
                return nullptr;
            }
            // glm stores matrices by column, so numbers 12 to 14 of the list are the translation.
            mesh->bindPoses.push_back(glm::make_mat4(floats.data()));
        }
    }
    if (data.contains("boneIndices")) {
        std::vector<std::uint32_t> bones;
        if (!ReadIndices(data["boneIndices"], "boneIndices", 4, mesh->bindPoses.size(),
                         "bind pose count", bones, error)) {
            return nullptr;
        }
        if (bones.size() != vertexCount * 4) {
            error = "'boneIndices' has " + std::to_string(bones.size() / 4) + " groups of 4 for " +
                    std::to_string(vertexCount) + " vertices";
            return nullptr;
        }
        if (!ReadFloats(data["boneWeights"], "boneWeights", 4, floats, error)) {
            return nullptr;
        }
        if (floats.size() != vertexCount * 4) {
            error = "'boneWeights' has " + std::to_string(floats.size() / 4) + " groups of 4 for " +
                    std::to_string(vertexCount) + " vertices";
            return nullptr;
        }
        for (std::size_t i = 0; i < vertexCount; ++i) {
            // The indices narrow to 8 bits here without loss: each is below the bind pose count,
            // which is at most kMaxBones, 32.
            mesh->boneIndices.emplace_back(bones[4 * i], bones[4 * i + 1], bones[4 * i + 2],
                                           bones[4 * i + 3]);
            mesh->boneWeights.emplace_back(floats[4 * i], floats[4 * i + 1], floats[4 * i + 2],
                                           floats[4 * i + 3]);
        }
    }
    // Runs after all arrays are filled because it takes them together. If it refuses, the mesh
    // built so far is dropped.
    if (!MeshFile::CheckValues({mesh->vertices, mesh->normals, mesh->uvs, mesh->indices,
                                mesh->boneIndices, mesh->boneWeights, mesh->bindPoses},
                               error)) {
        return nullptr;
    }
    mesh->MarkModified();
    return mesh;
}

bool Mesh::FindFile(const std::string& name, std::string& path, std::string& error) {
    // The ending of the path found here matters later, as Load picks its reader by it.
    return AssetPath::Find(MeshFile::Folders(), name, {".mesh", ".json"}, path, error);
}

namespace {
// A mesh of what a mesh file held, unless it has more bones than the renderer can bend by.
std::shared_ptr<Mesh> FromContents(MeshFile::Contents contents, std::string& error) {
    // FromJson has the same limit; this one covers the binary route, for bytes in memory as well
    // as for files.
    if (contents.bindPoses.size() > Mesh::kMaxBones) {
        error = "it has " + std::to_string(contents.bindPoses.size()) + " bones, more than " +
                std::to_string(Mesh::kMaxBones);
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    // The arrays are moved, not copied, so large meshes change hands cheaply; `contents` is not
    // read again afterwards.
    mesh->vertices = std::move(contents.vertices);
    mesh->normals = std::move(contents.normals);
    mesh->uvs = std::move(contents.uvs);
    mesh->indices = std::move(contents.indices);
    mesh->boneIndices = std::move(contents.boneIndices);
    mesh->boneWeights = std::move(contents.boneWeights);
    mesh->bindPoses = std::move(contents.bindPoses);
    mesh->MarkModified();
    return mesh;
}
} // namespace

std::shared_ptr<Mesh> Mesh::FromMeshFile(std::span<const std::byte> bytes, std::string& error) {
    MeshFile::Contents contents;
    // MeshFile does the parsing; FromContents then adds the bone limit and the bounds.
    if (!MeshFile::Read(bytes, contents, error)) {
        return nullptr;
    }
    return FromContents(std::move(contents), error);
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& path, std::string& error) {
    std::shared_ptr<Mesh> mesh;
    // Only the ending decides: any path that does not end in ".mesh" is read as JSON.
    if (path.ends_with(".mesh")) {
        MeshFile::Contents contents;
        if (!MeshFile::ReadFile(path, contents, error)) {
            return nullptr; // the message names the file
        }
        mesh = FromContents(std::move(contents), error);
    } else {
        json data;
        if (!ReadJsonFile(path, data, error)) {
            return nullptr; // the message names the file
        }
        mesh = FromJson(data, error);
    }
    // FromContents and FromJson do not know the path, so it is put in front here, as in "<path>:
    // missing 'normals'". Failures to read the file have already returned, which keeps the name
    // from appearing twice.
    if (!mesh) {
        error = path + ": " + error;
    }
    return mesh;
}

namespace {
// The constant exists for its initialiser, which registers the loader during static
// initialisation.
const bool kMeshLoaderRegistered = [] {
    Assets::RegisterLoader(
        Mesh::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            // Built-in shapes come first, so a mesh file named "Cube" is never reached through
            // this loader.
            if (auto primitive = Mesh::CreatePrimitive(name)) {
                return primitive;
            }
            std::string path;
            if (!Mesh::FindFile(name, path, error)) {
                return nullptr;
            }
            // FindFile succeeds with an empty path when no file exists, so that case needs a
            // message of its own, apart from a lookup that failed.
            if (path.empty()) {
                error = "no mesh called '" + name +
                        "' (built-in: Cube, Sphere, Capsule, Cylinder, Plane, Quad; files: "
                        "meshes/<name>.mesh or .json in the assets or the generated meshes)";
                return nullptr;
            }
            return Mesh::Load(path, error);
        },
        Assets::Threads::Any);
    return true;
}();
} // namespace
