// GPU copies of textures: uploaded at first use and again whenever a texture's version changes.
// Draw lists name textures by plain pointer, so copies that go unused for a while are freed.
// Render textures upload nothing: they bind the picture their camera drew this frame, or black.
#pragma once

#include "platform/render/backend/GlApi.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class Texture;

class GlTextureCache {
public:
    GlTextureCache();
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // Binds the texture (or plain white for nullptr) to `unit`.
    void Bind(const Texture* texture, int unit);
    // Until the frame ends, `texture` (a render texture) binds as `picture`.
    void SetRenderTexture(const Texture* texture, GLuint picture);
    // Ends a frame: frees copies no draw has used for a few seconds.
    void EndFrame();

private:
    struct Entry {
        GLuint id = 0;
        std::uint32_t version = 0;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    static void Upload(const Texture& texture, Entry& entry);

    std::unordered_map<const Texture*, Entry> entries_;
    // This frame's render textures and their pictures; a handful at most.
    std::vector<std::pair<const Texture*, GLuint>> renderTextures_;
    GLuint white_ = 0;
    GLuint black_ = 0;
    std::uint64_t frame_ = 0;
};
