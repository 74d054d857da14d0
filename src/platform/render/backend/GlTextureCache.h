// GPU copies of textures: uploaded at first use and again whenever a texture's version changes.
// Draw lists name textures by plain pointer, so copies that go unused for a while are freed.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

class Texture;

class GlTextureCache {
public:
    GlTextureCache();
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // Binds the texture (or plain white for nullptr) to `unit`.
    void Bind(const Texture* texture, int unit);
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
    GLuint white_ = 0;
    std::uint64_t frame_ = 0;
};
