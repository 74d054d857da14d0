#include "platform/render/ShadowMeshSimplifier.h"

#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using CellKey = std::uint64_t;

// Cells are counted from the box's low corner; 21 bits per axis hold any cellsAcross used here.
// The cell is clamped into that range as a float: converting one beyond it is undefined.
CellKey KeyOf(glm::vec3 position, glm::vec3 origin, float cell) {
    constexpr std::uint64_t kMask = (1u << 21) - 1;
    const glm::uvec3 c = glm::uvec3(glm::clamp((position - origin) / cell, glm::vec3(0.0f),
                                               glm::vec3(static_cast<float>(kMask))));
    return (static_cast<std::uint64_t>(c.x) & kMask) |
           ((static_cast<std::uint64_t>(c.y) & kMask) << 21) |
           ((static_cast<std::uint64_t>(c.z) & kMask) << 42);
}

// For each vertex, the vertex that stands for its cell: the one nearest the middle of the
// cell's vertices, so that the coarse surface stays centred on the fine one. The vertices are
// sorted by cell rather than hashed, so that a figure spawned mid-game costs a few buffers, not
// one allocation a cell.
std::vector<std::uint32_t> Representatives(const Mesh& mesh, float cell) {
    const std::vector<glm::vec3>& vertices = mesh.vertices;
    std::vector<std::pair<CellKey, std::uint32_t>> byCell(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        byCell[i] = {KeyOf(vertices[i], mesh.boundsMin(), cell), static_cast<std::uint32_t>(i)};
    }
    std::sort(byCell.begin(), byCell.end());
    std::vector<std::uint32_t> representative(vertices.size());
    for (std::size_t first = 0; first < byCell.size();) {
        std::size_t last = first;
        glm::vec3 sum(0.0f);
        for (; last < byCell.size() && byCell[last].first == byCell[first].first; ++last) {
            sum += vertices[byCell[last].second];
        }
        const glm::vec3 middle = sum / static_cast<float>(last - first);
        std::uint32_t chosen = byCell[first].second;
        float best = std::numeric_limits<float>::max();
        for (std::size_t k = first; k < last; ++k) {
            const glm::vec3 offset = vertices[byCell[k].second] - middle;
            if (const float distance = glm::dot(offset, offset); distance < best) {
                best = distance;
                chosen = byCell[k].second;
            }
        }
        for (std::size_t k = first; k < last; ++k) {
            representative[byCell[k].second] = chosen;
        }
        first = last;
    }
    return representative;
}

} // namespace

std::vector<std::uint32_t> ShadowMeshSimplifier::Simplify(const Mesh& mesh, int cellsAcross) {
    const glm::vec3 size = mesh.boundsMax() - mesh.boundsMin();
    const float longest = std::max({size.x, size.y, size.z});
    const auto outside = [&](std::uint32_t i) { return i >= mesh.vertices.size(); };
    // A cell is found by converting a float to a whole number, which is undefined for a NaN:
    // only finite vertices in a finite box are gridded, in cells of a normal size (a box a few
    // denormals across would make cells of 0, and positions over them infinite or NaN).
    const auto notFinite = [](const glm::vec3& v) {
        return !(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    };
    const float cell = cellsAcross < 1 ? 0.0f : longest / static_cast<float>(cellsAcross);
    if (!std::isnormal(cell) || !std::isfinite(longest) || mesh.indices.size() % 3 != 0 ||
        std::any_of(mesh.indices.begin(), mesh.indices.end(), outside) ||
        std::any_of(mesh.vertices.begin(), mesh.vertices.end(), notFinite)) {
        return mesh.indices;
    }
    const std::vector<std::uint32_t> representative = Representatives(mesh, cell);
    std::vector<std::uint32_t> simplified;
    simplified.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = representative[mesh.indices[t]];
        const std::uint32_t b = representative[mesh.indices[t + 1]];
        const std::uint32_t c = representative[mesh.indices[t + 2]];
        if (a != b && b != c && a != c) {
            simplified.insert(simplified.end(), {a, b, c});
        }
    }
    // Below a small gain the copy is not worth its buffer.
    if (simplified.empty() || simplified.size() * 10 > mesh.indices.size() * 9) {
        return mesh.indices;
    }
    return simplified;
}
