// The game's SDL window with its OpenGL 3.3 core context, or the same context on an offscreen
// surface (SDL's offscreen driver over Mesa EGL) for headless screenshots and render tests.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

class Window {
public:
    enum class Kind { Desktop, Offscreen };

    // Nullptr with `error` set when no window or no GL 3.3 context can be made.
    static std::unique_ptr<Window> Open(Kind kind, glm::ivec2 size, bool fullscreen,
                                        std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a desktop window can open here: an X11 or Wayland display is set.
    static bool DisplayAvailable();

    SDL_Window* handle() const { return window_; }
    void* glContext() const { return context_; }
    Kind kind() const { return kind_; }
    // The size of the GL surface in pixels (larger than the window on high-density screens).
    glm::ivec2 drawableSize() const;
    // Window coordinates (SDL's points, origin top left) to screen pixels, origin bottom left.
    glm::vec2 ToScreenPixels(float x, float y) const;

    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Shows the frame just drawn (waits for vsync on the desktop).
    void Present();

private:
    Window() = default;

    Kind kind_ = Kind::Desktop;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};
