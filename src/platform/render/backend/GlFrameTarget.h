// The buffers the 3D picture is drawn into, multisampled or not and at a fraction of the screen's
// size or at all of it, and the copy of that picture onto the window's (or the offscreen
// surface's) own framebuffer, scaled up to fill it; a plain picture of the screen's own size is
// drawn straight into the window's framebuffer when that has a depth buffer.
#pragma once

#include "platform/render/backend/GlApi.h"

class GlFrameTarget {
public:
    GlFrameTarget();
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    // (Re)creates the buffers when the size or the samples changed, binds them and sets the
    // viewport. `samples` of 0 or 1 draws without multisampling; more than the driver offers
    // gives its most. A picture of the screen's size without samples binds the window's own
    // framebuffer instead, where it can.
    void Begin(int width, int height, int samples, int screenWidth, int screenHeight);
    // Binds the buffers again and sets the viewport, as the last Begin left them.
    void Rebind() const;
    // Copies the picture onto framebuffer 0, `screenWidth` x `screenHeight`, and leaves that
    // framebuffer bound with its whole area as the viewport.
    void Resolve(int screenWidth, int screenHeight);
    int samples() const { return samples_; }
    // Whether the picture goes straight into the window's framebuffer, with nothing to copy.
    bool direct() const { return direct_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Buffers {
        GLuint framebuffer = 0;
        GLuint color = 0;
        GLuint depth = 0;
    };
    static void Create(Buffers& out, int width, int height, int samples, bool withDepth);
    static void Destroy(Buffers& buffers);

    // Whether the window's framebuffer has a depth buffer as fine as the picture's own.
    static bool WindowHasDepth();

    int maxSamples_ = 0;
    bool windowHasDepth_ = false;
    bool direct_ = false;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    Buffers scene_;
    // A multisampled picture smaller than the screen is resolved here first: a multisample
    // resolve cannot scale.
    Buffers resolved_;
};
