// Reads a PNG file into RGBA8 texels with stb_image, compiled in this backend only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top, 4 bytes a pixel
};

// Bounds on what a PNG may ask for, checked from its header before any pixel is decoded: a
// small file can declare a picture of gigabytes.
inline constexpr int kMaxPngSide = 8192;
inline constexpr std::int64_t kMaxPngPixels = std::int64_t{1} << 24; // 64 MiB of RGBA
inline constexpr std::uintmax_t kMaxPngFileBytes = 16u << 20;

// False and `error` when the bytes are no readable PNG or declare a picture over the bounds.
bool DecodePng(std::span<const std::uint8_t> bytes, DecodedPng& out, std::string& error);

// The PNG in the regular file at `path`, read only when it is at most kMaxPngFileBytes; false
// and `error` (without the path) on any fault, DecodePng's included.
bool DecodePngFile(const std::string& path, DecodedPng& out, std::string& error);
