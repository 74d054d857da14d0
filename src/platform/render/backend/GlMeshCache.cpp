#include "platform/render/backend/GlMeshCache.h"

#include "platform/render/Mesh.h"
#include "platform/render/ShadowMeshSimplifier.h"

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
// Cells across a figure's longest side for its shadow's triangles: about 5 cm on a grown body,
// within the blur of Medium's shadow filter (2 x 2 taps of 2 cm texels), so the coarse copy
// throws nearly the same shadow while skinning about a third of the triangles.
constexpr int kShadowCellsAcross = 32;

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
    const bool sameMesh = entry.source.lock() == mesh;
    if (!sameMesh || entry.version != mesh->version() || entry.gpu.vertexArray == 0) {
        entry.source = mesh;
        entry.version = mesh->version();
        Upload(*mesh, entry.gpu);
    }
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
    if (!(total > 0.0f) || !std::isfinite(total)) {
        return glm::u8vec4(0);
    }
    glm::u8vec4 packed(0);
    int sum = 0;
    int largest = 0;
    for (int k = 0; k < 4; ++k) {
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
        packed[i].normal = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        packed[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
    }
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
                 packed.data(), GL_STATIC_DRAW);
    gpu.skinned = mesh.hasSkin();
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
            skin[i] = {mesh.boneIndices[i], PackSkinWeights(mesh.boneWeights[i])};
        }
        if (gpu.skinBuffer == 0) {
            glGenBuffers(1, &gpu.skinBuffer);
        }
        glBindBuffer(GL_ARRAY_BUFFER, gpu.skinBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)),
                     skin.data(), GL_STATIC_DRAW);
        constexpr auto skinStride = static_cast<GLsizei>(sizeof(SkinVertex));
        glEnableVertexAttribArray(3);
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
    gpu.shadowIndexCount = gpu.indexCount;
    gpu.shadowIndexOffset = 0;
    std::vector<std::uint32_t> coarse;
    if (gpu.skinned) {
        // Skinning every vertex is the dear part of a figure's shadow on a software rasteriser.
        coarse = ShadowMeshSimplifier::Simplify(mesh, kShadowCellsAcross);
        if (coarse.size() == own) {
            coarse.clear();
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>((own + coarse.size()) * kIndexSize), nullptr,
                 GL_STATIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(own * kIndexSize),
                    mesh.indices.data());
    if (!coarse.empty()) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(own * kIndexSize),
                        static_cast<GLsizeiptr>(coarse.size() * kIndexSize), coarse.data());
        gpu.shadowIndexCount = static_cast<GLsizei>(coarse.size());
        gpu.shadowIndexOffset = own * kIndexSize;
    }
}

void GlMeshCache::Free(GlMesh& gpu) {
    if (gpu.vertexArray != 0) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    if (gpu.skinBuffer != 0) {
        glDeleteBuffers(1, &gpu.skinBuffer);
    }
    gpu = GlMesh{};
}
