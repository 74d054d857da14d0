// Draws DrawList triangles (UI canvases, overlay labels, world-space text, particle quads)
// through one streaming vertex buffer and the sprite program.
#pragma once

#include "platform/render/backend/GlProgram.h"
#include "platform/render/backend/GlTextureCache.h"

#include "platform/render/backend/GlApi.h"

#include <glm/glm.hpp>

#include <cstddef>

class DrawList;

class GlDrawListPass {
public:
    GlDrawListPass(const GlProgram& program, GlTextureCache& textures);
    ~GlDrawListPass();
    GlDrawListPass(const GlDrawListPass&) = delete;
    GlDrawListPass& operator=(const GlDrawListPass&) = delete;

    // Screen lists: pixels from the bottom left, each command clipped to its rectangle.
    void DrawScreen(const DrawList& list, int width, int height);
    // World lists: depth-tested against the scene but not writing depth.
    void DrawWorld(const DrawList& list, const glm::mat4& viewProjection);
    // Particle quads; without a texture each quad shows a soft round dot. Blending is the
    // caller's.
    void DrawParticles(const DrawList& list, const glm::mat4& viewProjection, bool roundDots);

    // Draw calls since the last reset (for the overlay's statistics).
    int drawCalls = 0;

private:
    void Upload(const DrawList& list);
    void Draw(const DrawList& list, const glm::mat4& projection, bool clip, bool roundDots);

    const GlProgram& program_;
    GlTextureCache& textures_;
    GLint projection_ = -1;
    GLint texture_ = -1;
    GLint roundDot_ = -1;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    std::size_t vertexCapacity_ = 0; // bytes
    std::size_t indexCapacity_ = 0;
};
