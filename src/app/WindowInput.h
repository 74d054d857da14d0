// Turns the window's keyboard, mouse and touch events into the game's input events and the
// UI's pointer calls. Screen positions are pixels from the bottom left.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

class InputState;
class Window;
union SDL_Event;

class WindowInput {
public:
    // The mouse is pointer -1; fingers get 0, 1, ... in the order they touch down.
    static constexpr int kMousePointer = -1;

    WindowInput(const Window& window, InputState& input);

    // Keyboard events (key presses the window keeps for itself never arrive here).
    void HandleKey(const SDL_Event& event);
    void HandleMouse(const SDL_Event& event);
    void HandleTouch(const SDL_Event& event);
    // Lets go of every held pointer (the window lost focus mid-press; SDL itself releases the
    // keys).
    void ReleaseAll();
    // While the window holds the mouse (relative mode) there is no cursor: the mouse is no UI
    // pointer, its movement is look and its buttons are never over an on-screen control.
    void SetMouseCaptured(bool captured) { mouseCaptured_ = captured; }

private:
    struct Finger {
        std::int64_t sdlId = 0;
        bool down = false;
        glm::vec2 at{0.0f};
    };

    void HandleMotion(const SDL_Event& event);
    void HandleButton(const SDL_Event& event);
    void HandleWheel(const SDL_Event& event);
    int PointerForFinger(std::int64_t sdlId, bool allocate);

    const Window& window_;
    InputState& input_;
    bool leftHeld_ = false; // the left button is down as the UI's pointer
    bool mouseCaptured_ = false;
    glm::vec2 lastMouse_{0.0f};
    std::array<Finger, 10> fingers_{};
};
