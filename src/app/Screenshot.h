// Pictures of the finished frame: read back from the GL framebuffer and written as PNG.
#pragma once

#include "platform/core/Runtime.h"

#include <cstdint>
#include <string>
#include <vector>

// RGBA, rows from the top.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // The pixel at (x, y) counted from the bottom left, as screen positions are.
    const std::uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)) *
                       4];
    }
};

// The window's (or offscreen surface's) framebuffer as it is now, before it is presented.
FrameImage ReadFramebuffer(int width, int height);
// Writes an opaque PNG; false with `error` set when the file cannot be written.
bool WritePng(const FrameImage& image, const std::string& path, std::string& error);

// Writes one frame to a PNG after it has been drawn: add it after the renderer and overlay.
class ScreenshotHook : public FrameHooks {
public:
    ScreenshotHook(std::string path, std::uint64_t frame);
    void AfterFrame(std::uint64_t frame) override;
    bool written() const { return written_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    std::uint64_t frame() const { return frame_; }

private:
    std::string path_;
    std::uint64_t frame_;
    bool written_ = false;
    std::string error_;
};
