// The binary mesh file (.mesh) the generators write: the arrays of a mesh as they lie in memory,
// so that a level's figures load in a copy instead of parsing megabytes of numbers.
//
// Layout, little-endian: the 8-byte magic, then six 32-bit counts (vertices, uvs, indices,
// skinned vertices, bind poses, reserved 0), then the arrays in this order: positions (3
// floats a vertex), normals (3 floats a vertex), uvs (2 floats each), indices (32-bit),
// bone indices (4 bytes a skinned vertex), bone weights (4 floats a skinned vertex) and bind
// poses (16 floats each, column by column). uvs and skinned vertices are 0 or the vertex count.
// The writer is here, header-only, so that the asset tools need nothing of the runtime; the
// reader checks a file whole before anything is taken from it. Drawn meshes and collision
// meshes both come in this format.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace MeshFile {

constexpr std::array<char, 8> kMagic = {'O', 'C', 'M', 'E', 'S', 'H', '1', '\0'};
constexpr std::size_t kCountFields = 6;
constexpr std::size_t kHeaderBytes = kMagic.size() + kCountFields * sizeof(std::uint32_t);

struct Arrays {
    std::span<const glm::vec3> vertices;
    std::span<const glm::vec3> normals;
    std::span<const glm::vec2> uvs;
    std::span<const std::uint32_t> indices;
    std::span<const glm::u8vec4> boneIndices;
    std::span<const glm::vec4> boneWeights;
    std::span<const glm::mat4> bindPoses;
};

// Writes `arrays` to `path`; false and `error` when the file cannot be written.
inline bool Write(const std::string& path, const Arrays& arrays, std::string& error) {
    static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::mat4) == 64 && sizeof(glm::u8vec4) == 4);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    std::FILE* f = file.get();
    const std::array<std::uint32_t, kCountFields> counts = {
        static_cast<std::uint32_t>(arrays.vertices.size()),
        static_cast<std::uint32_t>(arrays.uvs.size()),
        static_cast<std::uint32_t>(arrays.indices.size()),
        static_cast<std::uint32_t>(arrays.boneIndices.size()),
        static_cast<std::uint32_t>(arrays.bindPoses.size()),
        0};
    const auto put = [f](std::span<const std::byte> bytes) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    };
    const bool ok = put(std::as_bytes(std::span(kMagic))) &&
                    put(std::as_bytes(std::span(counts))) && put(std::as_bytes(arrays.vertices)) &&
                    put(std::as_bytes(arrays.normals)) && put(std::as_bytes(arrays.uvs)) &&
                    put(std::as_bytes(arrays.indices)) && put(std::as_bytes(arrays.boneIndices)) &&
                    put(std::as_bytes(arrays.boneWeights)) && put(std::as_bytes(arrays.bindPoses));
    if (!ok || std::fflush(f) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Every number of a mesh (positions, normals, uvs, bone weights, bind poses), in either format:
// a world a million units across is far beyond any level, and the bound keeps sums and products
// of a mesh's numbers (bounds, a cell of the shadow's grid, a collider's scale) finite.
inline constexpr float kMaxMeshValue = 1e6f;

// Whether every number of `arrays` is finite and within ±kMaxMeshValue; false with `error`
// naming the array and the item that is not.
bool CheckValues(const Arrays& arrays, std::string& error);

// What a file holds, as read.
struct Contents {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<glm::u8vec4> boneIndices;
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::mat4> bindPoses;
};

// The arrays of `bytes`, or false and `error` when the counts do not fit together or with the
// size, an index points past its vertices or bind poses, or a number is outside CheckValues.
bool Read(std::span<const std::byte> bytes, Contents& out, std::string& error);

// Reads the file at `path` (bounded in size); `error` names the file on any fault.
bool ReadFile(const std::string& path, Contents& out, std::string& error);

// Where mesh files are looked for, in order: assets/meshes, then the build's generated meshes
// (when the build made any).
std::vector<std::string> Folders();

// assets/meshes/<name>.mesh, else the one the build generated: true with an empty `path` when
// there is neither; false with `error` (naming the file) for one that leads outside its folder
// or cannot be looked up.
bool Find(const std::string& name, std::string& path, std::string& error);

} // namespace MeshFile
