/*
 * Keeps two framebuffers for each render texture: one that a camera draws into, with colour and
 * depth renderbuffers, and one around the texture that materials sample. A picture goes through
 * Prepare, BeginDraw, the caller's drawing and then EndDraw, which copies it across. EndFrame runs
 * once a frame and advances the counter that Prepare stamps on entries, which is how idle ones are
 * found. A `picture` of 0 marks an entry that owns no GL objects.
 */
#include "platform/render/backend/GlRenderTargets.h"

#include "platform/render/RenderTexture.h"

namespace {
// About five seconds at 60 frames a second.
constexpr std::uint64_t kUnusedFramesBeforeRelease = 300;
} // namespace

GlRenderTargets::~GlRenderTargets() {
    for (auto& [texture, target] : targets_) {
        Destroy(target);
    }
}

GlRenderTargets::Target&
GlRenderTargets::Prepare(const std::shared_ptr<const RenderTexture>& texture) {
    // A new key gets an entry with `picture` 0, which always enters the branch below. References
    // into an unordered_map survive later insertions, so the result stays usable until EndFrame
    // erases the entry.
    Target& target = targets_[texture.get()];
    if (target.picture == 0 || target.width != texture->width() ||
        target.height != texture->height() || target.linearFilter != texture->linearFilter) {
        Destroy(target);
        target.texture = texture;
        target.width = texture->width();
        target.height = texture->height();
        target.linearFilter = texture->linearFilter;
        Create(target);
    }
    target.lastUsed = frame_;
    return target;
}

void GlRenderTargets::BeginDraw(const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.drawFramebuffer);
    glViewport(0, 0, target.width, target.height);
}

void GlRenderTargets::EndDraw(const Target& target) {
    // GL counts rows from the bottom; pictures keep their top row first (as the mesh shader
    // expects of every image), so the copy turns the drawing over.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.drawFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.pictureFramebuffer);
    // The target rectangle runs from `height` down to 0: at a height of 256, source row 0 lands in
    // row 255. Both sides have the same size, so GL_NEAREST copies pixels exactly.
    glBlitFramebuffer(0, 0, target.width, target.height, 0, target.height, target.width, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (target.linearFilter) {
        glActiveTexture(GL_TEXTURE0);
        // A monitor is mostly seen smaller than its picture: mipmaps keep it from sparkling.
        glBindTexture(GL_TEXTURE_2D, target.picture);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
}

void GlRenderTargets::EndFrame() {
    ++frame_;
    for (auto it = targets_.begin(); it != targets_.end();) {
        // An entry last prepared in frame 10 is still kept at 310 and goes at 311, when the
        // difference is 301.
        if (frame_ - it->second.lastUsed > kUnusedFramesBeforeRelease) {
            Destroy(it->second);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderTargets::Create(Target& target) {
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &target.picture);
    glBindTexture(GL_TEXTURE_2D, target.picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.width, target.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    target.linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    target.linearFilter ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.pictureFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.pictureFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.picture, 0);
    // Black until the camera's first picture lands.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (target.linearFilter) {
        // The mipmapped filter chosen above needs every level to exist before the texture can be
        // sampled, even if nothing has been drawn yet.
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    // Renderbuffers suffice here, since these two are never sampled; the colour leaves through the
    // blit in EndDraw.
    glGenRenderbuffers(1, &target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.width, target.height);
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width, target.height);
    glGenFramebuffers(1, &target.drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.drawFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderTargets::Destroy(Target& target) {
    if (target.picture == 0) {
        return;
    }
    glDeleteFramebuffers(1, &target.drawFramebuffer);
    glDeleteFramebuffers(1, &target.pictureFramebuffer);
    glDeleteRenderbuffers(1, &target.color);
    glDeleteRenderbuffers(1, &target.depth);
    glDeleteTextures(1, &target.picture);
    // Zeroed names make a second Destroy a no-op and let Create fill the entry again.
    target.drawFramebuffer = target.pictureFramebuffer = target.color = target.depth =
        target.picture = 0;
}
