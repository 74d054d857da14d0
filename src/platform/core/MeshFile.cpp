#include "platform/core/MeshFile.h"

#include "platform/core/Asset.h"
#include "platform/core/BoundedFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace MeshFile {

namespace {

// The largest mesh file read: a figure's garment is a few hundred kilobytes.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

// Takes the arrays of a file in order; the caller has checked the file's size first.
class Cursor {
public:
    explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    template <class T> void Take(std::vector<T>& out, std::size_t count) {
        out.resize(count);
        const std::size_t size = count * sizeof(T);
        if (size == 0) {
            return; // an empty vector may have no storage to copy into
        }
        std::memcpy(out.data(), bytes_.data() + at_, size);
        at_ += size;
    }
    std::uint32_t TakeCount() {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    void Skip(std::size_t size) { at_ += size; }

private:
    std::span<const std::byte> bytes_;
    std::size_t at_ = 0;
};

template <class Values> bool AllBelow(const Values& values, std::uint64_t limit) {
    return std::all_of(values.begin(), values.end(),
                       [limit](auto v) { return static_cast<std::uint64_t>(v) < limit; });
}

std::string GeneratedMeshesDir() {
#ifdef CHECKPOINT_GENERATED_MESHES_DIR
    return CHECKPOINT_GENERATED_MESHES_DIR;
#else
    return {};
#endif
}

} // namespace

bool Read(std::span<const std::byte> bytes, Contents& out, std::string& error) {
    if (bytes.size() < kHeaderBytes ||
        std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        error = "not a mesh file";
        return false;
    }
    Cursor in(bytes);
    in.Skip(kMagic.size());
    const std::uint64_t vertexCount = in.TakeCount();
    const std::uint64_t uvCount = in.TakeCount();
    const std::uint64_t indexCount = in.TakeCount();
    const std::uint64_t skinnedCount = in.TakeCount();
    const std::uint64_t boneCount = in.TakeCount();
    if (in.TakeCount() != 0) {
        error = "a mesh file of a later version";
        return false;
    }
    if ((uvCount != 0 && uvCount != vertexCount) ||
        (skinnedCount != 0 && skinnedCount != vertexCount) || indexCount % 3 != 0) {
        error = "its counts do not fit together";
        return false;
    }
    // Counts are 32-bit, so the total cannot overflow 64 bits.
    const std::uint64_t expected =
        kHeaderBytes + vertexCount * 2 * sizeof(glm::vec3) + uvCount * sizeof(glm::vec2) +
        indexCount * sizeof(std::uint32_t) +
        skinnedCount * (sizeof(glm::u8vec4) + sizeof(glm::vec4)) + boneCount * sizeof(glm::mat4);
    if (bytes.size() != expected) {
        error = "it is " + std::to_string(bytes.size()) + " bytes long, its counts make " +
                std::to_string(expected);
        return false;
    }
    in.Take(out.vertices, vertexCount);
    in.Take(out.normals, vertexCount);
    in.Take(out.uvs, uvCount);
    in.Take(out.indices, indexCount);
    in.Take(out.boneIndices, skinnedCount);
    in.Take(out.boneWeights, skinnedCount);
    in.Take(out.bindPoses, boneCount);
    if (!AllBelow(out.indices, vertexCount)) {
        error = "an index is not below the vertex count (" + std::to_string(vertexCount) + ")";
        return false;
    }
    for (const glm::u8vec4& bones : out.boneIndices) {
        if (!AllBelow(std::array{bones.x, bones.y, bones.z, bones.w}, boneCount)) {
            error =
                "a bone index is not below the bind pose count (" + std::to_string(boneCount) + ")";
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::string& path, Contents& out, std::string& error) {
    std::vector<std::byte> bytes;
    const BoundedFile file = ReadBoundedFile(path, kMaxFileBytes, bytes);
    if (file.fault != BoundedFile::Fault::None) {
        error = path + ": cannot be read" + (file.reason.empty() ? "" : " (" + file.reason + ")");
        return false;
    }
    if (!Read(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string Find(const std::string& name) {
    for (const std::string& folder : {Assets::Root() + "/meshes", GeneratedMeshesDir()}) {
        if (folder.empty()) {
            continue;
        }
        std::string path = folder + "/" + name + ".mesh";
        if (std::filesystem::is_regular_file(path)) {
            return path;
        }
    }
    return {};
}

} // namespace MeshFile
