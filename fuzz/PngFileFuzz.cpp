// Fuzz target: PNG files as textures read them: the header's bounds first, then the pixels.
#include "platform/ui/backend/PngDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodedPng png;
    std::string error;
    DecodePng(std::span<const std::uint8_t>(data, size), png, error);
    return 0;
}
