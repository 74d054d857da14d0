// Reads a PNG file into RGBA8 texels with stb_image, compiled in this backend only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top, 4 bytes a pixel
};

// False and `error` (why stb_image could not) when the file is missing or no readable PNG.
bool DecodePngFile(const std::string& path, DecodedPng& out, std::string& error);
