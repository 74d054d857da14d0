/*
 * Turns patches of tube surface into triangles with bone weights, then computes normals and hands
 * the arrays to MeshFile. Add samples a patch as rows of vertices along the tube, joins
 * neighbouring rows with quads, and lets AddTriangle drop slivers and settle the winding. Vertices
 * and weights are pushed in pairs, so they stay parallel over repeated calls. ComputeNormals
 * belongs after the last Add and before Write, because new vertices have no normal until then.
 */
#include "SkinnedMesh.h"

#include "platform/core/MeshFile.h"

#include <glm/gtc/type_precision.hpp>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr float kTwoPi = 6.2831853f;
// How far above the skin a garment's lip ends.
constexpr float kHemOffset = 0.0015f;

struct Row {
    float s;
    float offsetScale; // 1 for the garment's own surface, 0 for a lip's inner edge
    int hem;           // -1 the strip after this row is a start lip, +1 the one before an end lip
};
} // namespace

// The patch keeps the tube's address, so the tube must outlive it. An end gets a lip unless it
// closes at a pole, where there is no open edge.
TubePatch TubePatch::Band(const SurfaceTube& tube, float u0, float u1, int rows, int segments,
                          float offset) {
    TubePatch p;
    p.tube = &tube;
    p.rows = rows;
    p.segments = segments;
    p.u = [u0, u1](float s, float) { return u0 + (u1 - u0) * s; };
    p.offset = offset;
    p.hemStart = !tube.IsPole(u0);
    p.hemEnd = !tube.IsPole(u1);
    return p;
}

// The winding is settled by outward, so corners may come in either order. The threshold is on the
// squared cross product: it drops triangles under about 5e-8 in area.
void SkinnedMesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                              glm::vec3 outward) {
    const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (glm::dot(n, n) < 1e-14f) {
        return; // collapsed
    }
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
    }
    indices.insert(indices.end(), {a, b, c});
}

void SkinnedMesh::Add(const TubePatch& patch) {
    const SurfaceTube& tube = *patch.tube;
    const bool fullTurn = patch.theta1 - patch.theta0 >= kTwoPi - 1e-4f;
    // A closed turn reuses column 0 as its last edge: 40 segments need 40 columns, while an open
    // strip of 5 segments needs 6.
    const int columns = fullTurn ? patch.segments : patch.segments + 1;
    std::vector<Row> rows;
    if (patch.hemStart) {
        rows.push_back({0.0f, 0.0f, -1});
    }
    for (int k = 0; k <= patch.rows; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(patch.rows);
        // Cosine spacing packs rows toward both ends: four steps give s of 0, 0.15, 0.5, 0.85 and
        // 1. patch.rows must be above zero.
        rows.push_back({0.5f - 0.5f * std::cos(3.14159265f * t), 1.0f, 0});
    }
    if (patch.hemEnd) {
        rows.push_back({1.0f, 0.0f, 1});
    }
    // Each row's vertices; a row at a pole is a single vertex.
    std::vector<std::vector<std::uint32_t>> grid;
    std::vector<float> rowU;
    for (const Row& row : rows) {
        std::vector<std::uint32_t> ids;
        const float theta0 = patch.theta0;
        const float uFirst = patch.u(row.s, theta0);
        // Being at a pole is not enough, since u may vary with theta along the row; a second angle
        // must give the same u before the row collapses to one point.
        if (tube.IsPole(uFirst) && patch.u(row.s, theta0 + 1.0f) == uFirst) {
            const float offset = patch.offset * row.offsetScale;
            vertices.push_back(tube.Point(uFirst, 0.0f, offset, patch.withBump));
            weights.push_back(tube.weights(uFirst, tube.Point(uFirst, 0.0f, 0.0f, false)));
            ids.assign(static_cast<std::size_t>(columns),
                       static_cast<std::uint32_t>(vertices.size() - 1));
        } else {
            for (int j = 0; j < columns; ++j) {
                const float theta = patch.theta0 + (patch.theta1 - patch.theta0) *
                                                       static_cast<float>(j) /
                                                       static_cast<float>(patch.segments);
                const float u = patch.u(row.s, theta);
                // Lip rows ignore the patch's own offset and relief and drop to just above the
                // skin, closing the gap under the cloth's edge.
                float offset = row.offsetScale > 0.0f ? patch.offset : kHemOffset;
                if (row.offsetScale > 0.0f && patch.extraOffset) {
                    offset += patch.extraOffset(u, theta);
                }
                vertices.push_back(tube.Point(u, theta, offset, patch.withBump));
                // Weights come from the skin point without offset or bump, so cloth bends with the
                // skin under it.
                weights.push_back(tube.weights(u, tube.Point(u, theta, 0.0f, false)));
                ids.push_back(static_cast<std::uint32_t>(vertices.size() - 1));
            }
        }
        grid.push_back(std::move(ids));
        rowU.push_back(uFirst);
    }
    const int quads = fullTurn ? columns : columns - 1;
    for (std::size_t k = 0; k + 1 < grid.size(); ++k) {
        const bool startLip = rows[k].hem < 0;
        const bool endLip = rows[k + 1].hem > 0;
        for (int j = 0; j < quads; ++j) {
            if (patch.hole) {
                const float s = 0.5f * (rows[k].s + rows[k + 1].s);
                const float theta = patch.theta0 + (patch.theta1 - patch.theta0) *
                                                       (static_cast<float>(j) + 0.5f) /
                                                       static_cast<float>(patch.segments);
                // Tested at the quad's centre, so a hole removes whole quads. Their vertices stay
                // in the mesh even if no neighbour uses them.
                if (patch.hole(patch.u(s, theta), theta)) {
                    continue;
                }
            }
            const auto j0 = static_cast<std::size_t>(j);
            const auto j1 = static_cast<std::size_t>((j + 1) % columns);
            const std::uint32_t a = grid[k][j0];
            const std::uint32_t b = grid[k][j1];
            const std::uint32_t c = grid[k + 1][j1];
            const std::uint32_t d = grid[k + 1][j0];
            auto outward = [&](std::uint32_t p, std::uint32_t q, std::uint32_t r) {
                if (startLip) {
                    return -tube.axis();
                }
                if (endLip) {
                    return tube.axis();
                }
                const glm::vec3 centroid = (vertices[p] + vertices[q] + vertices[r]) / 3.0f;
                const float u = 0.5f * (rowU[k] + rowU[k + 1]);
                glm::vec3 radial = centroid - tube.RingCentre(u);
                // Halving the part along the tube keeps the direction mostly sideways, yet still
                // tilted toward the end on rounded caps.
                radial -= tube.axis() * glm::dot(radial, tube.axis()) * 0.5f;
                return radial;
            };
            // On a pole row two corners are the same vertex, leaving one triangle instead of two.
            if (a != b) {
                AddTriangle(a, b, c, outward(a, b, c));
            }
            if (c != d) {
                AddTriangle(a, c, d, outward(a, c, d));
            }
        }
    }
}

void SkinnedMesh::ComputeNormals() {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3 a = vertices[indices[i]];
        const glm::vec3 n = glm::cross(vertices[indices[i + 1]] - a, vertices[indices[i + 2]] - a);
        for (std::size_t k = 0; k < 3; ++k) {
            // The cross product is not normalised, so larger triangles pull a shared normal
            // harder.
            normals[indices[i + k]] += n;
        }
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // Vertices no triangle uses, as holes can leave, sum to zero and get an up vector instead
        // of a division by zero.
        n = length > 1e-12f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

bool SkinnedMesh::Write(const std::string& path, const std::vector<glm::mat4>& bindPoses,
                        std::string& error) const {
    std::vector<glm::u8vec4> boneIndices;
    std::vector<glm::vec4> boneWeights;
    boneIndices.reserve(weights.size());
    boneWeights.reserve(weights.size());
    for (const BoneWeights& w : weights) {
        // Bone indices narrow to one byte here, so they must stay below 256.
        boneIndices.emplace_back(w.bones[0], w.bones[1], w.bones[2], w.bones[3]);
        boneWeights.emplace_back(w.weights[0], w.weights[1], w.weights[2], w.weights[3]);
    }
    MeshFile::Arrays arrays;
    arrays.vertices = vertices;
    arrays.normals = normals;
    arrays.indices = indices;
    arrays.boneIndices = boneIndices;
    arrays.boneWeights = boneWeights;
    arrays.bindPoses = bindPoses;
    return MeshFile::Write(path, arrays, error);
}
