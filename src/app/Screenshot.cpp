/*
 * Reads the current framebuffer back into memory and saves it as a PNG. ScreenshotHook waits for
 * its chosen frame, then passes ReadFramebuffer's image to WritePng and keeps the outcome for its
 * owner to query.
 */
#include "app/Screenshot.h"

#include "platform/core/Debug.h"
#include "platform/core/Screen.h"

#include "platform/render/backend/GlApi.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

// Needs a current GL context. It leaves framebuffer 0 bound for reading and the pack alignment at
// 1.
FrameImage ReadFramebuffer(int width, int height) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL reads from the bottom row up; images keep their top row first.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5 it swaps rows 0 and 4, then 1 and 3; row
    // 2 is already in place.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = &image.pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* bottom = &image.pixels[static_cast<std::size_t>(height - 1 - y) * row];
        std::copy_n(top, row, swap.data());
        std::copy_n(bottom, row, top);
        std::copy_n(swap.data(), row, bottom);
    }
    return image;
}

bool WritePng(const FrameImage& image, const std::string& path, std::string& error) {
    // Works on a copy, so the caller's image keeps its alpha.
    std::vector<std::uint8_t> opaque = image.pixels;
    for (std::size_t i = 3; i < opaque.size(); i += 4) {
        opaque[i] = 255; // what the player saw, not what blending left in the alpha channel
    }
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, opaque.data(),
                       image.width * 4) == 0) {
        error = "cannot write the screenshot to " + path;
        return false;
    }
    return true;
}

ScreenshotHook::ScreenshotHook(std::string path, std::uint64_t frame)
    : path_(std::move(path)), frame_(frame) {}

void ScreenshotHook::AfterFrame(std::uint64_t frame) {
    // The frame number must match exactly, so a run that ends before that frame writes nothing.
    if (frame != frame_ || written_) {
        return;
    }
    const FrameImage image = ReadFramebuffer(Screen::width(), Screen::height());
    if (WritePng(image, path_, error_)) {
        written_ = true;
        Debug::Log("Screenshot of frame " + std::to_string(frame) + " written to " + path_);
    } else {
        // written_ stays false and error_ keeps the reason, which is how the owner can tell a
        // failure.
        Debug::LogError(error_);
    }
}
