/*
 * Holds the framebuffer a picture is drawn into and brings that picture to the window. A frame
 * calls Begin, draws, and then calls Resolve; Rebind returns to the picture after something else
 * was bound in between. Begin chooses between drawing straight into framebuffer 0 and drawing into
 * scene_, and Resolve follows that choice through direct_. A GL context has to be current from
 * construction to destruction.
 */
#include "platform/render/backend/GlFrameTarget.h"

#include <algorithm>

GlFrameTarget::GlFrameTarget() : windowHasDepth_(WindowHasDepth()) {
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
}

// Asks framebuffer 0 for its depth bits and puts the caller's binding back. The bits start at 0,
// so a query that fails counts as no depth buffer. The loop empties the whole GL error queue,
// including errors raised before this call.
bool GlFrameTarget::WindowHasDepth() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    // A window without a depth buffer answers an error, or 0.
    while (glGetError() != GL_NO_ERROR) {
    }
    return bits >= 24;
}

GlFrameTarget::~GlFrameTarget() {
    Destroy(scene_);
    Destroy(resolved_);
}

void GlFrameTarget::Begin(int width, int height, int samples, int screenWidth, int screenHeight) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    samples = samples > 1 ? std::min(samples, maxSamples_) : 0;
    // Catches a driver whose most is 1, so that samples_ is either 0 or at least 2.
    if (samples < 2) {
        samples = 0;
    }
    direct_ = windowHasDepth_ && samples == 0 && width == screenWidth && height == screenHeight;
    if (direct_) {
        // The copy and the buffers it copies from are not needed while this lasts.
        if (scene_.framebuffer != 0) {
            Destroy(scene_);
            Destroy(resolved_);
        }
        width_ = width;
        height_ = height;
        samples_ = 0;
        Rebind();
        return;
    }
    // The framebuffer test matters after a direct frame: that one stored the same size and 0
    // samples but left no buffers. resolved_ goes together with scene_, so its size cannot fall
    // behind.
    if (width != width_ || height != height_ || samples != samples_ || scene_.framebuffer == 0) {
        width_ = width;
        height_ = height;
        samples_ = samples;
        Destroy(scene_);
        Destroy(resolved_);
        Create(scene_, width_, height_, samples_, true);
    }
    Rebind();
}

void GlFrameTarget::Rebind() const {
    // In direct mode scene_ has been destroyed and its name is 0, which is the window's
    // framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebuffer);
    glViewport(0, 0, width_, height_);
}

void GlFrameTarget::Resolve(int screenWidth, int screenHeight) {
    if (direct_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth, screenHeight);
        return;
    }
    GLuint source = scene_.framebuffer;
    const bool scaled = screenWidth != width_ || screenHeight != height_;
    // Two steps are needed only here: the first blit averages the samples at equal size, the
    // second stretches the result. Unscaled or single-sampled pictures go to the window in one
    // blit.
    if (scaled && samples_ > 0) {
        if (resolved_.framebuffer == 0) {
            Create(resolved_, width_, height_, 0, false);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.framebuffer);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = resolved_.framebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
}

void GlFrameTarget::Create(Buffers& out, int width, int height, int samples, bool withDepth) {
    glGenFramebuffers(1, &out.framebuffer);
    glGenRenderbuffers(1, &out.color);
    glBindRenderbuffer(GL_RENDERBUFFER, out.color);
    // A count of 0 gives ordinary single-sampled storage, so one call serves both kinds. Colour
    // and depth must get the same count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, out.color);
    if (withDepth) {
        glGenRenderbuffers(1, &out.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, out.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                         height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, out.depth);
    }
}

void GlFrameTarget::Destroy(Buffers& buffers) {
    if (buffers.framebuffer != 0) {
        glDeleteFramebuffers(1, &buffers.framebuffer);
        glDeleteRenderbuffers(1, &buffers.color);
        if (buffers.depth != 0) {
            glDeleteRenderbuffers(1, &buffers.depth);
        }
        // Zeroed names make a second Destroy harmless and tell Begin and Resolve to create the
        // buffers anew.
        buffers = {};
    }
}
