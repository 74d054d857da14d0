/*
 * Copies a whole draw list into one vertex and one index buffer, then issues an indexed draw for
 * each command that has indices. The public draws differ in the GL state around the shared Draw:
 * screen lists ignore depth and may be clipped, world lists test depth without writing it, and
 * particles use whatever state the caller set. Buffers and vertex array are made once and reused
 * by every list, so each draw overwrites the last one's data.
 */
#include "platform/render/backend/GlDrawListPass.h"

#include "platform/render/DrawList.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {
// Grows a buffer to at least `bytes` (doubling, so a growing UI settles after a few frames)
// and fills its start with `data`.
void Stream(GLenum target, std::size_t& capacity, std::size_t bytes, const void* data) {
    // A capacity of 1000 bytes grows to 2000 for a request of 1200, but to 5000 for one of 5000.
    // Reallocating drops the old contents, which does no harm because the data is written again
    // from the start. `capacity` must belong to the buffer bound to `target`.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
} // namespace

GlDrawListPass::GlDrawListPass(const GlProgram& program, GlTextureCache& textures)
    : program_(program), textures_(textures) {
    projection_ = program_.Location("uProjection");
    texture_ = program_.Location("uTexture");
    roundDot_ = program_.Location("uRoundDot");
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // The vertex array remembers the index buffer bound while it is bound, and each attribute
    // pointer remembers the current GL_ARRAY_BUFFER, so both bindings come before the attributes.
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(DrawVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, color)));
    glBindVertexArray(0);
}

GlDrawListPass::~GlDrawListPass() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
}

void GlDrawListPass::DrawScreen(const DrawList& list, int width, int height) {
    if (list.empty()) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5
    // * 0.5 = 0.75, where GL_SRC_ALPHA would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 pixels =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    Draw(list, pixels, true, false);
    // The last command may have left the scissor on, which would cut later clears and blits to its
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
}

void GlDrawListPass::DrawWorld(const DrawList& list, const glm::mat4& viewProjection) {
    if (list.empty()) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Draw(list, viewProjection, false, false);
    // The depth mask also governs glClear, so leaving it off would keep the next depth clear from
    // working.
    glDepthMask(GL_TRUE);
}

void GlDrawListPass::DrawParticles(const DrawList& list, const glm::mat4& viewProjection,
                                   bool roundDots) {
    if (!list.empty()) {
        Draw(list, viewProjection, false, roundDots);
    }
}

void GlDrawListPass::Upload(const DrawList& list) {
    // Must come first: the index buffer that Stream fills is the one belonging to the bound vertex
    // array.
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    Stream(GL_ARRAY_BUFFER, vertexCapacity_, list.vertices.size() * sizeof(DrawVertex),
           list.vertices.data());
    Stream(GL_ELEMENT_ARRAY_BUFFER, indexCapacity_, list.indices.size() * sizeof(std::uint32_t),
           list.indices.data());
}

void GlDrawListPass::Draw(const DrawList& list, const glm::mat4& projection, bool clip,
                          bool roundDots) {
    program_.Use();
    program_.Set(projection_, projection);
    program_.Set(texture_, 0);
    program_.Set(roundDot_, roundDots ? 1 : 0);
    Upload(list);
    for (const DrawCommand& command : list.commands) {
        if (command.indexCount == 0) {
            continue;
        }
        // A negative clip width means no clipping, while a width of 0 hides the command entirely.
        if (clip && command.clip.z >= 0.0f) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(command.clip.x), static_cast<GLint>(command.clip.y),
                      static_cast<GLsizei>(std::max(command.clip.z, 0.0f)),
                      static_cast<GLsizei>(std::max(command.clip.w, 0.0f)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        textures_.Bind(command.texture, 0);
        // With a buffer bound the last argument is a byte offset: firstIndex 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(command.firstIndex * sizeof(std::uint32_t)));
        ++drawCalls;
    }
    glBindVertexArray(0);
}
