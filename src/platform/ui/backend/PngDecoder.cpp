#include "platform/ui/backend/PngDecoder.h"

#include "platform/core/BoundedFile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <limits>

namespace {
bool WithinBounds(int width, int height, std::string& error) {
    if (width > kMaxPngSide || height > kMaxPngSide ||
        std::int64_t{width} * height > kMaxPngPixels) {
        error = "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                ", over the bound of " + std::to_string(kMaxPngSide) + " a side and " +
                std::to_string(kMaxPngPixels) + " pixels";
        return false;
    }
    return true;
}
std::uint32_t BigEndian32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

// Walks the chunks up to the end chunk and checks that each fits in the file: stb_image makes
// room for a chunk as long as it says before it reads it, so a small file could ask for
// gigabytes. `cleaned` receives the file without its empty image-data chunks, when it has any:
// they are allowed and hold nothing, but stb_image copies an empty one into a buffer it has not
// made yet (a null pointer), which is undefined.
bool CheckChunks(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& cleaned,
                 std::string& error) {
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kChunkFrameBytes = 12; // length, type and checksum
    const auto typeIs = [&](std::size_t at, const char* type) {
        return std::equal(bytes.begin() + at + 4, bytes.begin() + at + 8, type);
    };
    std::size_t copiedUpTo = 0;
    std::size_t at = kSignatureBytes;
    for (;;) {
        if (at + kChunkFrameBytes > bytes.size() ||
            BigEndian32(bytes.data() + at) > bytes.size() - at - kChunkFrameBytes) {
            error = "damaged: a chunk runs past the end of the file";
            return false;
        }
        const std::size_t length = BigEndian32(bytes.data() + at);
        if (length == 0 && typeIs(at, "IDAT")) {
            cleaned.insert(cleaned.end(), bytes.begin() + copiedUpTo, bytes.begin() + at);
            copiedUpTo = at + kChunkFrameBytes;
        }
        if (typeIs(at, "IEND")) {
            break;
        }
        at += kChunkFrameBytes + length;
    }
    if (copiedUpTo != 0) {
        cleaned.insert(cleaned.end(), bytes.begin() + copiedUpTo, bytes.end());
    }
    return true;
}

} // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, DecodedPng& out, std::string& error) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "too large";
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = stbi_failure_reason();
        return false;
    }
    if (!WithinBounds(width, height, error)) {
        return false;
    }
    std::vector<std::uint8_t> cleaned;
    if (!CheckChunks(bytes, cleaned, error)) {
        return false;
    }
    if (!cleaned.empty()) {
        bytes = cleaned;
    }
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
    if (data == nullptr) {
        error = stbi_failure_reason();
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(data,
                    data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

bool DecodePngFile(const std::string& path, DecodedPng& out, std::string& error) {
    std::vector<std::uint8_t> bytes;
    const BoundedFile file = ReadBoundedFile(path, kMaxPngFileBytes, bytes);
    const std::string why = file.reason.empty() ? "" : " (" + file.reason + ")";
    switch (file.fault) {
    case BoundedFile::Fault::None:
        return DecodePng(bytes, out, error);
    case BoundedFile::Fault::NotRegularFile:
        error = "not a regular file" + why;
        return false;
    case BoundedFile::Fault::TooLarge:
        error = "larger than " + std::to_string(kMaxPngFileBytes >> 20) + " MiB";
        return false;
    case BoundedFile::Fault::Unreadable:
        error = "cannot be read" + why;
        return false;
    }
    return false;
}
