// The multisampled colour and depth buffers the scene is drawn into, resolved into the window's
// (or the offscreen surface's) own framebuffer at the end of the frame.
#pragma once

#include <epoxy/gl.h>

class GlFrameTarget {
public:
    GlFrameTarget();
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    // (Re)creates the buffers when the size changed, binds them and sets the viewport.
    void Begin(int width, int height);
    // Copies the picture into framebuffer 0.
    void Resolve();
    int samples() const { return samples_; }

private:
    void Create();
    void Destroy();

    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
};
