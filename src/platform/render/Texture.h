// An RGBA8 image in memory (font atlases, UI sprites); the renderer uploads it when it changes.
// A RenderTexture is the other kind: a picture a camera draws on the GPU, with no pixels here.
#pragma once

#include "platform/core/Asset.h"

#include <cstdint>
#include <vector>

class Texture : public Asset {
public:
    static constexpr const char* kKind = "texture";

    Texture() = default;
    Texture(int width, int height) { Resize(width, height); }

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows from the top, 4 bytes a pixel.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& mutablePixels() {
        ++version_;
        return pixels_;
    }
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        ++version_;
    }
    // Changes whenever the pixels may have changed; the renderer re-uploads on a new version.
    std::uint32_t version() const { return version_; }
    bool linearFilter = true;

    // Whether a camera draws this picture (its pixels here then stay empty).
    virtual bool isRenderTexture() const { return false; }

protected:
    // The size alone, for pictures that keep no pixels in memory.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
        pixels_.clear();
        ++version_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t version_ = 0;
};
