// Everything that shows the game: the window (or offscreen surface), the renderer, the
// developer overlay, and the window's and game controllers' events turned into input, focus and
// size changes.
#pragma once

#include "app/Window.h"

#include <cstdint>
#include <memory>
#include <string>

class DevOverlay;
class GamepadInput;
class GlRenderer;
class Runtime;
class WindowInput;

class GameWindow {
public:
    // Opens the window and adds the renderer (and on the desktop the overlay) to the
    // runtime's frame hooks. A desktop window starts at the screen size, or fills the display.
    static std::unique_ptr<GameWindow> Open(Window::Kind kind, bool fullscreen, Runtime& runtime,
                                            std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Handles the waiting window events; false once the player closed the window.
    bool PumpEvents();
    // A scenario script plays in this window: the game takes its input from the script alone.
    // The player's keys, mouse, fingers and pads, and the window losing focus (which pauses a
    // level and lets go of held keys), are not passed on, so they cannot change what the script
    // does. Closing the window, F11 (fullscreen) and F12 (a picture) still work.
    void PlayScriptOnly() { scriptOnly_ = true; }
    // Real seconds since the previous call (0 at the first).
    double TakeFrameTime();
    // Shows the frame the runtime just rendered.
    void Present();
    // True once after the player pressed F12: the frame just rendered is wanted as a picture.
    bool TakePictureRequest();
    // The browser hid or showed the page (another tab, the phone's home screen): the same as
    // losing or regaining focus. It comes straight from the page, since a hidden page runs no
    // more frames that could read it as an event.
    void SetPageVisible(bool visible) { FocusChanged(visible); }

    // Whether the runtime's frames are drawn; off, a step renders nothing (a script at a fixed
    // frame time draws only the frames it looks at).
    void SetRendering(bool enabled);
    Window& window() { return *window_; }

private:
    GameWindow(Runtime& runtime, std::unique_ptr<Window> window);
    void HandleWindowEvent(const union SDL_Event& event);
    void FocusChanged(bool hasFocus);
    void UpdateScreenSize();
    // Holds the mouse (relative mode) while the game asks for it, the window has focus, the
    // developer overlay is closed and the player has not taken the mouse back with Escape;
    // lets it go otherwise.
    void UpdateMouseCapture();
    void SetMouseCaptured(bool captured);
    // A left click in the game view after Escape gives the mouse back to the look; the click
    // itself is not a shot. False for a click on a button or panel, which the UI takes.
    bool TakesMouseBack(const union SDL_Event& event) const;

    Runtime& runtime_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<DevOverlay> overlay_;
    std::unique_ptr<WindowInput> input_;
    std::unique_ptr<GamepadInput> pads_;
    std::uint64_t lastCounter_ = 0;
    bool hasFocus_ = true;
    bool scriptOnly_ = false;
    bool pictureRequested_ = false;
    bool mouseCaptured_ = false;
    bool captureFailed_ = false; // the system has no relative mode: do not ask every frame
};
