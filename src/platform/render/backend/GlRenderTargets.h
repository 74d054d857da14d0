// The GPU side of render textures: per texture, the colour and depth buffers a camera draws
// into, and the texture materials sample, turned so that its first row is the picture's top
// like every uploaded image. Buffers are kept while their camera draws and freed a few seconds
// after it stops.
#pragma once

#include "platform/render/backend/GlApi.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class RenderTexture;

class GlRenderTargets {
public:
    GlRenderTargets() = default;
    ~GlRenderTargets();
    GlRenderTargets(const GlRenderTargets&) = delete;
    GlRenderTargets& operator=(const GlRenderTargets&) = delete;

    struct Target {
        // Held so that the address that keys this entry stays the texture's.
        std::shared_ptr<const RenderTexture> texture;
        GLuint drawFramebuffer = 0;
        GLuint color = 0;
        GLuint depth = 0;
        GLuint pictureFramebuffer = 0;
        GLuint picture = 0; // the texture that is sampled
        int width = 0;
        int height = 0;
        bool linearFilter = true;
        std::uint64_t lastUsed = 0;
    };

    // The texture's buffers, made (black) at first use or when its size or filter changed.
    Target& Prepare(const std::shared_ptr<const RenderTexture>& texture);
    // Binds the drawing buffers and sets the viewport to them.
    static void BeginDraw(const Target& target);
    // Copies the drawing into the sampled picture, top row first, and rebuilds its mipmaps.
    static void EndDraw(const Target& target);
    // Ends a frame: frees the buffers of textures that no camera drew for a few seconds.
    void EndFrame();

    int count() const { return static_cast<int>(targets_.size()); }

private:
    static void Create(Target& target);
    static void Destroy(Target& target);

    std::unordered_map<const RenderTexture*, Target> targets_;
    std::uint64_t frame_ = 0;
};
