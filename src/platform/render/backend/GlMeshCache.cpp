/*
 * Keeps one set of GL buffers for each mesh, keyed by the mesh's address. Get compares the stored
 * weak pointer and version with the mesh and calls Upload when either differs; Upload fills the
 * vertex data, the optional skin data and, through UploadIndices, the triangles of all detail
 * levels. ReleaseUnused drops entries whose mesh has died, and with them the pointers Get handed
 * out for them. Uploading and freeing both need the GL context to be current.
 */
#include "platform/render/backend/GlMeshCache.h"

#include "platform/render/Mesh.h"
#include "platform/render/ShadowMeshSimplifier.h"
#include "platform/render/ViewOccluders.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Interleaved: position, normal, uv.
struct PackedVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};
// Kept apart from the rest so that rigid meshes carry no bone data. Bytes for the weights: a
// 255th is finer than anything a bend shows, and a figure's skin takes 8 bytes a vertex, not 20.
struct SkinVertex {
    glm::u8vec4 bones;
    glm::u8vec4 weights;
};
} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [mesh, entry] : entries_) {
        Free(entry.gpu);
    }
}

const GlMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) {
        return nullptr;
    }
    Entry& entry = entries_[mesh.get()];
    // The address alone is not enough, as a new mesh may be allocated where a freed one was. Its
    // version could match too, so the weak pointer decides; the old GL names are then kept and
    // refilled.
    const bool sameMesh = entry.source.lock() == mesh;
    if (!sameMesh || entry.version != mesh->version() || entry.gpu.vertexArray == 0) {
        entry.source = mesh;
        entry.version = mesh->version();
        Upload(*mesh, entry.gpu);
    }
    // The map does not move its elements when it grows, so this pointer outlives later Get calls
    // and ends when the entry is erased.
    return &entry.gpu;
}

void GlMeshCache::ReleaseUnused() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

glm::u8vec4 GlMeshCache::PackSkinWeights(const glm::vec4& weights) {
    glm::vec4 pull(0.0f);
    for (int k = 0; k < 4; ++k) {
        pull[k] = weights[k] > 0.0f ? weights[k] : 0.0f; // NaN fails the test too
    }
    const float total = pull.x + pull.y + pull.z + pull.w;
    // A total of zero would divide by zero below, and finite weights can still add up to infinity.
    if (!(total > 0.0f) || !std::isfinite(total)) {
        return glm::u8vec4(0);
    }
    glm::u8vec4 packed(0);
    int sum = 0;
    int largest = 0;
    for (int k = 0; k < 4; ++k) {
        // Four weights of 0.25 come to 63.75 each and round to 64, which sums to 256. The
        // correction after the loop then lowers the first one to 63, since a tie leaves `largest`
        // at the lower index.
        packed[k] = static_cast<std::uint8_t>(std::lround(pull[k] / total * 255.0f));
        sum += packed[k];
        largest = pull[k] > pull[largest] ? k : largest;
    }
    // What rounding lost or added goes to the strongest bone, so the bytes still add up to 255.
    packed[largest] = static_cast<std::uint8_t>(std::clamp(packed[largest] + 255 - sum, 0, 255));
    return packed;
}

void GlMeshCache::Upload(const Mesh& mesh, GlMesh& gpu) {
    std::vector<PackedVertex> packed(mesh.vertices.size());
    for (std::size_t i = 0; i < packed.size(); ++i) {
        packed[i].position = mesh.vertices[i];
        // Normals and uvs may be shorter than the vertices; the gaps get an upward normal and a
        // zero uv.
        packed[i].normal = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        packed[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
    }
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    // Bound for the rest of the upload, because the vertex array records both the attribute layout
    // and the index buffer binding. UploadIndices has to run before it is unbound at the end.
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
                 packed.data(), GL_STATIC_DRAW);
    gpu.skinned = mesh.hasSkin();
    gpu.solidBox = !gpu.skinned && ViewOccluders::IsSolidBox(mesh);
    UploadIndices(mesh, gpu);
    constexpr auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    if (gpu.skinned) {
        std::vector<SkinVertex> skin(mesh.vertices.size());
        for (std::size_t i = 0; i < skin.size(); ++i) {
            // Unlike normals and uvs, the bone arrays are read without a length check, so hasSkin
            // must mean that they cover every vertex.
            skin[i] = {mesh.boneIndices[i], PackSkinWeights(mesh.boneWeights[i])};
        }
        if (gpu.skinBuffer == 0) {
            glGenBuffers(1, &gpu.skinBuffer);
        }
        // Attribute pointers take the array buffer bound at the time of the call, so this bind has
        // to come after attributes 0 to 2 are set and before 3 and 4.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.skinBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)),
                     skin.data(), GL_STATIC_DRAW);
        constexpr auto skinStride = static_cast<GLsizei>(sizeof(SkinVertex));
        glEnableVertexAttribArray(3);
        // The integer form hands the shader whole bone numbers. The weights below use the
        // normalising form instead, which turns 255 into 1.0.
        glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, skinStride,
                               reinterpret_cast<void*>(offsetof(SkinVertex, bones)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, skinStride,
                              reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    } else {
        // A mesh that lost its skin on an edit uploads into the same vertex array.
        glDisableVertexAttribArray(3);
        glDisableVertexAttribArray(4);
    }
    glBindVertexArray(0);
}

void GlMeshCache::UploadIndices(const Mesh& mesh, GlMesh& gpu) {
    constexpr std::size_t kIndexSize = sizeof(std::uint32_t);
    const std::size_t own = mesh.indices.size();
    gpu.indexCount = static_cast<GLsizei>(own);
    // Each level starts as the full mesh, which is all an unskinned mesh ever needs.
    gpu.detail.fill({gpu.indexCount, 0});
    const glm::vec3 size = mesh.boundsMax() - mesh.boundsMin();
    // A cube of side 2 has a diagonal of about 3.46 and so a ratio of about 0.577; a mesh with no
    // extent gets 0 instead of a division by zero.
    const float diagonal = glm::length(size);
    gpu.longestOverDiagonal =
        diagonal > 0.0f ? std::max({size.x, size.y, size.z}) / diagonal : 0.0f;
    // Skinning every vertex is the dear part of a figure on a software rasteriser, in its
    // shadow and wherever it stands too far off for its fine triangles to show.
    std::vector<std::vector<std::uint32_t>> coarse;
    std::size_t total = own;
    if (gpu.skinned) {
        for (const int cells : MeshDetail::kCellsAcross) {
            coarse.push_back(ShadowMeshSimplifier::Simplify(mesh, cells));
            const std::size_t previous = coarse.size() > 1 ? coarse[coarse.size() - 2].size() : own;
            // A copy with no fewer indices than the level before it would only take up room; left
            // empty, it tells the loop below to repeat that level.
            if (coarse.back().size() >= previous) {
                coarse.back().clear();
            }
            total += coarse.back().size();
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    // Allocates the whole buffer without data, since the runs come from separate vectors and are
    // copied in one after another.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * kIndexSize), nullptr,
                 GL_STATIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(own * kIndexSize),
                    mesh.indices.data());
    std::size_t offset = own * kIndexSize;
    for (std::size_t k = 0; k < coarse.size(); ++k) {
        GlMesh::Triangles& level = gpu.detail[k + 1];
        if (coarse[k].empty()) {
            level = gpu.detail[k];
            continue;
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                        static_cast<GLsizeiptr>(coarse[k].size() * kIndexSize), coarse[k].data());
        // Offsets are in bytes: with 3000 indices of the mesh's own and a first copy of 1200,
        // level 1 starts at 12000 and the next copy at 16800.
        level = {static_cast<GLsizei>(coarse[k].size()), offset};
        offset += coarse[k].size() * kIndexSize;
    }
}

void GlMeshCache::Free(GlMesh& gpu) {
    if (gpu.vertexArray != 0) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    // Tested on its own, because a mesh that was never skinned has no such buffer, while one that
    // lost its skin still holds it.
    if (gpu.skinBuffer != 0) {
        glDeleteBuffers(1, &gpu.skinBuffer);
    }
    gpu = GlMesh{};
}
