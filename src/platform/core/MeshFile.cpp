/*
 * Turns mesh bytes, from memory or straight from disk, into the vectors of a Contents, and lists
 * where such files lie. Both readers take one path: the header becomes Counts, the arrays are
 * sized and filled, then the indices and last the number ranges are checked. The header must match
 * the file's length before an array is resized, so made-up counts cannot ask for more memory than
 * the file's bytes account for. A reader that returns false may leave its Contents partly or
 * wholly filled, so the arrays count only after true.
 */
#include "platform/core/MeshFile.h"

#include "platform/core/Asset.h"
#include "platform/core/AssetPath.h"
#include "platform/core/BoundedFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace MeshFile {

namespace {

// The largest mesh file read: a figure's garment is a few hundred kilobytes.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

// The counts of a file's header.
struct Counts {
    // Held in 64 bits, though the file stores 32, so that the size sum below is done in 64-bit
    // arithmetic.
    std::uint64_t vertices = 0;
    std::uint64_t uvs = 0;
    std::uint64_t indices = 0;
    std::uint64_t skinned = 0;
    std::uint64_t bones = 0;
};

// The counts of `header` (kHeaderBytes long), checked against each other and against the
// size of the whole file.
bool ParseHeader(std::span<const std::byte> header, std::uint64_t fileSize, Counts& counts,
                 std::string& error) {
    // The size goes first: ReadFile passes a zeroed header for a file too short to hold one, and
    // it is turned down here.
    if (fileSize < kHeaderBytes || std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
        error = "not a mesh file";
        return false;
    }
    // Copied out, since a span of bytes promises no alignment for 32-bit reads.
    std::array<std::uint32_t, kCountFields> fields{};
    std::memcpy(fields.data(), header.data() + kMagic.size(), sizeof fields);
    counts = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    if (fields[5] != 0) {
        error = "a mesh file of a later version";
        return false;
    }
    // With 4 vertices, 0 or 4 uvs pass and 3 fail; 7 indices fail because they leave a triangle
    // unfinished.
    if ((counts.uvs != 0 && counts.uvs != counts.vertices) ||
        (counts.skinned != 0 && counts.skinned != counts.vertices) || counts.indices % 3 != 0) {
        error = "its counts do not fit together";
        return false;
    }
    // Counts are 32-bit, so the total cannot overflow 64 bits.
    const std::uint64_t expected = kHeaderBytes + counts.vertices * 2 * sizeof(glm::vec3) +
                                   counts.uvs * sizeof(glm::vec2) +
                                   counts.indices * sizeof(std::uint32_t) +
                                   counts.skinned * (sizeof(glm::u8vec4) + sizeof(glm::vec4)) +
                                   counts.bones * sizeof(glm::mat4);
    // The match is exact, so trailing bytes fail like missing ones. A mesh of 3 vertices and 3
    // indices alone makes 32 + 3 * 2 * 12 + 3 * 4 = 116 bytes.
    if (fileSize != expected) {
        error = "it is " + std::to_string(fileSize) + " bytes long, its counts make " +
                std::to_string(expected);
        return false;
    }
    return true;
}

// Sizes the arrays by `counts` and fills each with `fill(destination, bytes)`, in file order.
template <class Fill> bool TakeArrays(const Counts& counts, Contents& out, Fill fill) {
    const auto take = [&fill](auto& array, std::uint64_t count) {
        array.resize(static_cast<std::size_t>(count));
        const std::size_t size = array.size() * sizeof(array[0]);
        // An empty vector may have no storage to copy into.
        return size == 0 || fill(static_cast<void*>(array.data()), size);
    };
    // The order of these calls is the file's layout, since each fill continues where the last one
    // ended. The && runs them left to right and stops at the first that fails.
    return take(out.vertices, counts.vertices) && take(out.normals, counts.vertices) &&
           take(out.uvs, counts.uvs) && take(out.indices, counts.indices) &&
           take(out.boneIndices, counts.skinned) && take(out.boneWeights, counts.skinned) &&
           take(out.bindPoses, counts.bones);
}

// True for an empty list; with a limit of 0 a single value is enough to fail.
template <class Values> bool AllBelow(const Values& values, std::uint64_t limit) {
    return std::all_of(values.begin(), values.end(),
                       [limit](auto v) { return static_cast<std::uint64_t>(v) < limit; });
}

// Indices past the vertices or bind poses, which no size check can see.
bool CheckIndices(const Counts& counts, const Contents& out, std::string& error) {
    if (!AllBelow(out.indices, counts.vertices)) {
        error = "an index is not below the vertex count (" + std::to_string(counts.vertices) + ")";
        return false;
    }
    // All four bone indices must be in range, even where the weight is 0: with 2 bind poses, (0,
    // 1, 0, 0) passes and (0, 1, 2, 0) fails.
    for (const glm::u8vec4& bones : out.boneIndices) {
        if (!AllBelow(std::array{bones.x, bones.y, bones.z, bones.w}, counts.bones)) {
            error = "a bone index is not below the bind pose count (" +
                    std::to_string(counts.bones) + ")";
            return false;
        }
    }
    return true;
}

// Whether each item's floats (a vector's or matrix's components) are all within the bound.
template <class Item>
bool ValuesWithin(std::span<const Item> items, const char* name, std::string& error) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Views the item as a run of floats, 3 for a vec3 and 16 for a mat4, so one loop serves
        // all the kinds.
        const auto* first = reinterpret_cast<const float*>(&items[i]);
        const std::span<const float> values(first, sizeof(Item) / sizeof(float));
        // Written so that NaN fails too.
        if (!std::all_of(values.begin(), values.end(),
                         [](float v) { return std::abs(v) <= kMaxMeshValue; })) {
            error = std::string(name) + " " + std::to_string(i) +
                    " has a number that is not finite or beyond ±1e6";
            return false;
        }
    }
    return true;
}

} // namespace

// Stops at the first bad item, so `error` names just that one; empty arrays pass.
bool CheckValues(const Arrays& arrays, std::string& error) {
    return ValuesWithin(arrays.vertices, "vertex", error) &&
           ValuesWithin(arrays.normals, "normal", error) && ValuesWithin(arrays.uvs, "uv", error) &&
           ValuesWithin(arrays.boneWeights, "bone weight", error) &&
           ValuesWithin(arrays.bindPoses, "bind pose", error);
}

namespace {
// The spans only view the vectors: they hold while `contents` lives and its vectors are not
// resized.
Arrays ArraysOf(const Contents& contents) {
    return {contents.vertices,    contents.normals,     contents.uvs,      contents.indices,
            contents.boneIndices, contents.boneWeights, contents.bindPoses};
}
} // namespace

bool Read(std::span<const std::byte> bytes, Contents& out, std::string& error) {
    Counts counts;
    // Must come before first(kHeaderBytes), which requires that many bytes to be there.
    if (bytes.size() < kHeaderBytes) {
        error = "not a mesh file";
        return false;
    }
    if (!ParseHeader(bytes.first(kHeaderBytes), bytes.size(), counts, error)) {
        return false;
    }
    std::size_t at = kHeaderBytes;
    // This fill cannot run past `bytes`, because ParseHeader has matched the total to their size;
    // it has no way to fail, so the result is not looked at.
    TakeArrays(counts, out, [&](void* destination, std::size_t size) {
        std::memcpy(destination, bytes.data() + at, size);
        at += size;
        return true;
    });
    return CheckIndices(counts, out, error) && CheckValues(ArraysOf(out), error);
}

bool ReadFile(const std::string& path, Contents& out, std::string& error) {
    // Straight from the file into the arrays: a level reads megabytes of these.
    const BoundedFile file = CheckBoundedFile(path, kMaxFileBytes);
    std::ifstream in(path, std::ios::binary);
    std::array<std::byte, kHeaderBytes> header{};
    // A file shorter than a header skips the read, so that ParseHeader reports it as no mesh file.
    // Otherwise the stream now stands at the first array.
    if (file.fault != BoundedFile::Fault::None || !in ||
        (file.size >= kHeaderBytes &&
         !in.read(reinterpret_cast<char*>(header.data()), header.size()))) {
        error = path + ": cannot be read" + (file.reason.empty() ? "" : " (" + file.reason + ")");
        return false;
    }
    Counts counts;
    const auto readInto = [&in](void* destination, std::size_t size) {
        return static_cast<bool>(
            in.read(static_cast<char*>(destination), static_cast<std::streamsize>(size)));
    };
    bool ok = ParseHeader(header, file.size, counts, error);
    // The size matched the counts, so a short read here means the file changed after it was
    // measured.
    if (ok && !TakeArrays(counts, out, readInto)) {
        error = "it is shorter than it was a moment ago";
        ok = false;
    }
    ok = ok && CheckIndices(counts, out, error) && CheckValues(ArraysOf(out), error);
    if (!ok) {
        // The checks above know nothing of the path, so it is put in front once, here.
        error = path + ": " + error;
    }
    return ok;
}

std::vector<std::string> Folders() {
    std::vector<std::string> folders = {Assets::Root() + "/meshes"};
    // With an empty root the entry would become "/meshes", a folder at the top of the file system.
    if (!Assets::GeneratedRoot().empty()) {
        folders.push_back(Assets::GeneratedRoot() + "/meshes");
    }
    return folders;
}

bool Find(const std::string& name, std::string& path, std::string& error) {
    return AssetPath::Find(Folders(), name, {".mesh"}, path, error);
}

} // namespace MeshFile
