/*
 * Creates and owns the SDL window and its GL context, and converts between window points and
 * framebuffer pixels. Open starts SDL's video, sets the context attributes, then makes the window,
 * the context and the version check in that order, since each step relies on the one before. The
 * destructor undoes whatever part of this was reached, so a failed Open cleans up by returning.
 * The context is current on the calling thread once Open succeeds.
 */
#include "app/Window.h"

#include "platform/render/backend/GlApi.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {
constexpr const char* kTitle = "Outbreak Checkpoint";
#ifdef __EMSCRIPTEN__
constexpr const char* kContextName = "OpenGL ES 3.0 (WebGL 2)";
#else
constexpr const char* kContextName = "OpenGL 3.3 core";
#endif

// Starts SDL's video with the offscreen driver when asked, leaving the process's driver
// choice as it was for any later desktop window.
bool InitVideo(Window::Kind kind, std::string& error) {
    const char* previous = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // A copy, because setting the hint below can free the string SDL_GetHint returned.
    const std::string kept = previous != nullptr ? previous : "";
    if (kind == Window::Kind::Offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // SDL reads the hint only while video starts, so it can be put back at once, whether or not
    // the start worked.
    if (kind == Window::Kind::Offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, previous != nullptr ? kept.c_str() : nullptr,
                                SDL_HINT_OVERRIDE);
    }
    if (!ok) {
        error = std::string("SDL video: ") + SDL_GetError();
    }
    return ok;
}

// Must run before SDL_CreateWindow: SDL picks the window's pixel format from these attributes, and
// they are global, so leftovers from an earlier window are reset first.
void RequestCoreContext() {
    SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // A plain picture of the window's size is drawn straight into it, with this depth buffer;
    // a multisampled or scaled one has its own and is copied in.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}
} // namespace

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

std::unique_ptr<Window> Window::Open(Kind kind, glm::ivec2 size, bool fullscreen,
                                     std::string& error) {
    if (!InitVideo(kind, error)) {
        return nullptr;
    }
    // From here the destructor balances InitVideo on every early return; when InitVideo itself
    // fails, no Window exists and nothing is shut down.
    std::unique_ptr<Window> window(new Window());
    window->kind_ = kind;
    RequestCoreContext();
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (kind == Kind::Desktop) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    } else {
        flags |= SDL_WINDOW_HIDDEN;
    }
    window->fullscreen_ = kind == Kind::Desktop && fullscreen;
    window->window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       size.x, size.y, flags);
    if (window->window_ == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ == nullptr) {
        error = std::string("cannot create an ") + kContextName + " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
#ifndef __EMSCRIPTEN__
    // Epoxy reports major * 10 + minor, so 3.1 is 31 and is refused with the text "3.1". It asks
    // the current context, hence the MakeCurrent before it.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
#endif
    if (kind == Kind::Desktop && SDL_GL_SetSwapInterval(1) != 0) {
        SDL_GL_SetSwapInterval(0); // no vsync on this driver: run free rather than fail
    }
    return window;
}

// The context goes before its window, and video last. SDL counts subsystem starts, so another open
// Window keeps video running.
Window::~Window() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// With an 800x600 window on a 1600x1200 surface both scales are 2, so (100, 50) becomes (200, 1200
// - 100) = (200, 1100). A window side of 0 gives scale 1 instead of a division by zero.
glm::vec2 Window::ToScreenPixels(float x, float y) const {
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const glm::ivec2 pixels = drawableSize();
    const float scaleX =
        windowW > 0 ? static_cast<float>(pixels.x) / static_cast<float>(windowW) : 1.0f;
    const float scaleY =
        windowH > 0 ? static_cast<float>(pixels.y) / static_cast<float>(windowH) : 1.0f;
    return {x * scaleX, static_cast<float>(pixels.y) - y * scaleY};
}

void Window::ToggleFullscreen() {
    if (kind_ != Kind::Desktop) {
        return;
    }
    fullscreen_ = !fullscreen_;
    // The desktop kind of fullscreen keeps the display's current mode; 0 returns to a normal
    // window.
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
}
