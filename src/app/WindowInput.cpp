#include "app/WindowInput.h"

#include "app/KeyMapping.h"
#include "app/Window.h"
#include "platform/input/Input.h"
#include "platform/ui/UiEventSystem.h"

#include <SDL.h>

WindowInput::WindowInput(const Window& window, InputState& input)
    : window_(window), input_(input) {}

// Expects a key event: anything that is not SDL_KEYDOWN is queued as a key-up.
void WindowInput::HandleKey(const SDL_Event& event) {
    if (event.key.repeat != 0) {
        return; // held keys stay held; the game sees one press
    }
    const KeyCode key = KeyCodeFromScancode(event.key.keysym.scancode);
    if (key == KeyCode::None) {
        return;
    }
    InputEvent e;
    e.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = key;
    input_.QueueEvent(std::move(e));
}

void WindowInput::HandleMouse(const SDL_Event& event) {
    // Touches also arrive as made-up mouse events; the finger events already carry them.
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            HandleMotion(event);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) {
            HandleButton(event);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID) {
            HandleWheel(event);
        }
        break;
    default:
        break;
    }
}

void WindowInput::HandleMotion(const SDL_Event& event) {
    const auto x = static_cast<float>(event.motion.x);
    const auto y = static_cast<float>(event.motion.y);
    const glm::vec2 at = window_.ToScreenPixels(x, y);
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    // From SDL's own movement, which keeps counting when the pointer is held at the edge. It
    // goes on in screen pixels; the input map turns them into look (kMouseLookPerPixel).
    e.vector = at - window_.ToScreenPixels(x - static_cast<float>(event.motion.xrel),
                                           y - static_cast<float>(event.motion.yrel));
    e.position = at;
    e.captured = mouseCaptured_;
    e.overUi = !mouseCaptured_ && UiEventSystem::IsOverUi(at);
    input_.QueueEvent(std::move(e));
    if (mouseCaptured_) {
        return; // the hidden pointer stays where it was let go of
    }
    lastMouse_ = at;
    // Pressed or not: the UI drags with a held button, and the wheel scrolls what is under the
    // pointer, which is where the mouse is now, not where it last clicked.
    UiEventSystem::PointerMove(kMousePointer, at);
}

// Buttons are numbered 0 left, 1 right and 2 middle, and travel in the event's value as a float.
// Other buttons are ignored.
void WindowInput::HandleButton(const SDL_Event& event) {
    int button = 0;
    switch (event.button.button) {
    case SDL_BUTTON_LEFT:
        button = 0;
        break;
    case SDL_BUTTON_RIGHT:
        button = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        button = 2;
        break;
    default:
        return;
    }
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // While captured, the position SDL reports is of no use, so the click is placed where the
    // pointer was last seen.
    const glm::vec2 at = mouseCaptured_
                             ? lastMouse_
                             : window_.ToScreenPixels(static_cast<float>(event.button.x),
                                                      static_cast<float>(event.button.y));
    InputEvent e;
    e.kind = down ? InputEvent::Kind::MouseButtonDown : InputEvent::Kind::MouseButtonUp;
    e.value = static_cast<float>(button);
    e.position = at;
    e.overUi = !mouseCaptured_ && UiEventSystem::IsOverUi(at);
    input_.QueueEvent(std::move(e));
    lastMouse_ = at;
    // The left button is also the UI's pointer, as a finger would be, except while the window
    // holds the mouse. A press made before the hold still ends as the UI saw it begin.
    if (button == 0) {
        // A press made while captured does not set leftHeld_, so its release sends no PointerUp
        // for a press the UI never saw.
        if (down && !leftHeld_ && !mouseCaptured_) {
            leftHeld_ = true;
            UiEventSystem::PointerDown(kMousePointer, at);
        } else if (!down && leftHeld_) {
            leftHeld_ = false;
            UiEventSystem::PointerUp(kMousePointer, at);
        }
    }
}

void WindowInput::HandleWheel(const SDL_Event& event) {
    // A flipped wheel reports its amounts with the opposite sign. Multiplying by -1 undoes that: a
    // flipped -1 is queued as 1.
    const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    InputEvent e;
    e.kind = InputEvent::Kind::Scroll;
    e.vector = glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * sign;
    e.value = e.vector.y;
    // Uses the last known mouse position rather than one from the wheel event.
    e.position = lastMouse_;
    e.overUi = !mouseCaptured_ && UiEventSystem::IsOverUi(lastMouse_);
    input_.QueueEvent(std::move(e));
}

void WindowInput::HandleTouch(const SDL_Event& event) {
    const bool begins = event.type == SDL_FINGERDOWN;
    const int pointer = PointerForFinger(event.tfinger.fingerId, begins);
    if (pointer < 0) {
        return; // more fingers than we track, or a finger that touched down elsewhere
    }
    // Finger positions come normalised to the window, from its top left.
    const glm::ivec2 size = window_.drawableSize();
    const glm::vec2 at(event.tfinger.x * static_cast<float>(size.x),
                       (1.0f - event.tfinger.y) * static_cast<float>(size.y));
    fingers_[static_cast<std::size_t>(pointer)].at = at;
    if (begins) {
        InputEvent touched;
        touched.kind = InputEvent::Kind::Touch;
        touched.position = at;
        input_.QueueEvent(std::move(touched));
        // Before the press looks for what is under the finger: the touch controls, hidden while
        // keys or a pad were in use, are there again for this very press.
        input_.NoteDevice(InputDevice::Touch);
        UiEventSystem::PointerDown(pointer, at);
    } else if (event.type == SDL_FINGERMOTION) {
        UiEventSystem::PointerMove(pointer, at);
    } else {
        UiEventSystem::PointerUp(pointer, at);
        fingers_[static_cast<std::size_t>(pointer)].down = false;
    }
}

// The slot's index serves as the UI's pointer number, so it stays the same for as long as the
// finger is down. Returns -1 when the finger has no slot and may not or cannot get one.
int WindowInput::PointerForFinger(std::int64_t sdlId, bool allocate) {
    // Existing slots are searched first, so a repeated touch-down with the same id reuses its slot
    // instead of taking a second. The down check skips old ids left in free slots.
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].down && fingers_[i].sdlId == sdlId) {
            return static_cast<int>(i);
        }
    }
    if (!allocate) {
        return -1;
    }
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (!fingers_[i].down) {
            fingers_[i] = {sdlId, true, {}};
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Ends the presses the UI is tracking, each at its last known position. The flags are cleared as
// well, so when the real button or finger is lifted later, the UI gets no second PointerUp.
void WindowInput::ReleaseAll() {
    if (leftHeld_) {
        leftHeld_ = false;
        UiEventSystem::PointerUp(kMousePointer, lastMouse_);
        // The input queue also saw this press begin, so it gets a matching left-button release.
        InputEvent e;
        e.kind = InputEvent::Kind::MouseButtonUp;
        e.value = 0.0f;
        e.position = lastMouse_;
        input_.QueueEvent(std::move(e));
    }
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        // A finger still on the glass has lost its slot after this; its further moves are ignored
        // until it touches down again.
        if (fingers_[i].down) {
            fingers_[i].down = false;
            UiEventSystem::PointerUp(static_cast<int>(i), fingers_[i].at);
        }
    }
}
