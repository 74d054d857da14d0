#include "app/GameWindow.h"

#include "app/DevOverlay.h"
#include "app/GamepadInput.h"
#include "app/WindowInput.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/backend/GlRenderer.h"
#include "platform/ui/UiEventSystem.h"

#include <SDL.h>

#include <utility>

namespace {

// What a person at the window does, as opposed to what the window itself goes through (closed,
// resized, shown): keys but the window's own F11 and F12, the mouse, fingers, pads, and the
// focus moving to another window.
bool FromThePlayer(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.keysym.scancode != SDL_SCANCODE_F11 &&
               event.key.keysym.scancode != SDL_SCANCODE_F12;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_TEXTINPUT:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYHATMOTION:
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        return true;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
               event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<GameWindow> GameWindow::Open(Window::Kind kind, bool fullscreen, Runtime& runtime,
                                             std::string& error) {
    std::unique_ptr<Window> window =
        Window::Open(kind, {Screen::width(), Screen::height()}, fullscreen, error);
    if (!window) {
        return nullptr;
    }
    std::unique_ptr<GameWindow> game(new GameWindow(runtime, std::move(window)));
    if (!game->renderer_->error().empty()) {
        error = "the renderer's shaders do not build: " + game->renderer_->error();
        return nullptr;
    }
    return game;
}

GameWindow::GameWindow(Runtime& runtime, std::unique_ptr<Window> window)
    : runtime_(runtime), window_(std::move(window)) {
    renderer_ = std::make_unique<GlRenderer>();
    runtime_.AddHooks(renderer_.get());
    if (window_->kind() == Window::Kind::Desktop) {
        overlay_ = std::make_unique<DevOverlay>(*window_, *renderer_);
        runtime_.AddHooks(overlay_.get());
        UpdateScreenSize();
    }
    input_ = std::make_unique<WindowInput>(*window_, runtime_.Get<InputState>());
    // An offscreen surface takes no input: a pad plugged into the machine never reaches a
    // headless run.
    if (window_->kind() == Window::Kind::Desktop) {
        pads_ = std::make_unique<GamepadInput>(runtime_.Get<InputState>());
    }
}

GameWindow::~GameWindow() {
    if (overlay_) {
        runtime_.RemoveHooks(overlay_.get());
    }
    runtime_.RemoveHooks(renderer_.get());
    // GL objects go while the context still exists.
    overlay_.reset();
    renderer_.reset();
}

bool GameWindow::TakePictureRequest() {
    return std::exchange(pictureRequested_, false);
}

double GameWindow::TakeFrameTime() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double seconds = lastCounter_ == 0
                               ? 0.0
                               : static_cast<double>(now - lastCounter_) /
                                     static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    return seconds;
}

void GameWindow::Present() {
    window_->Present();
}

void GameWindow::UpdateScreenSize() {
    const glm::ivec2 size = window_->drawableSize();
    Screen::SetSize(size.x, size.y);
}

void GameWindow::UpdateMouseCapture() {
    // Whether the player freed the mouse is the runtime's, so that a run without a window
    // holds and frees it alike. The developer overlay needs its cursor too.
    const bool want = window_->kind() == Window::Kind::Desktop &&
                      runtime_.Get<InputState>().mouseHeld() && hasFocus_ && !captureFailed_ &&
                      !(overlay_ && overlay_->visible());
    if (want != mouseCaptured_) {
        SetMouseCaptured(want);
    }
}

void GameWindow::SetMouseCaptured(bool captured) {
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0 && captured) {
        Debug::LogWarning(std::string("the window cannot hold the mouse (") + SDL_GetError() +
                          "); hold the right button to look");
        captureFailed_ = true;
        return;
    }
    mouseCaptured_ = captured;
    input_->SetMouseCaptured(captured);
    if (!captured && hasFocus_) {
        // A panel that asks for the cursor opens in the middle of the view: the cursor comes
        // back there, where the crosshair was.
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_->handle(), &w, &h);
        SDL_WarpMouseInWindow(window_->handle(), w / 2, h / 2);
    }
}

bool GameWindow::TakesMouseBack(const SDL_Event& event) const {
    if (!runtime_.Get<InputState>().mouseFreedByPlayer() || mouseCaptured_ ||
        event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT ||
        event.button.which == SDL_TOUCH_MOUSEID) {
        return false;
    }
    const glm::vec2 at = window_->ToScreenPixels(static_cast<float>(event.button.x),
                                                 static_cast<float>(event.button.y));
    const GameObject* over = UiEventSystem::Raycast(at);
    return over == nullptr || IsTouchControl(over);
}

void GameWindow::FocusChanged(bool hasFocus) {
    hasFocus_ = hasFocus;
    UpdateMouseCapture();
    if (!hasFocus) {
        // The system may end a backgrounded game without another word: keep the progress now.
        PlayerPrefs::Save();
        input_->ReleaseAll();
        if (pads_) {
            pads_->ReleaseAll();
        }
    }
    Application::NotifyFocusChanged(hasFocus);
}

void GameWindow::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        UpdateScreenSize();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        FocusChanged(false);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        FocusChanged(true);
        break;
    default:
        break;
    }
}

void GameWindow::SetRendering(bool enabled) {
    renderer_->setEnabled(enabled);
}

bool GameWindow::PumpEvents() {
    // What the last frame asked for, before its events are read as look or as pointer.
    UpdateMouseCapture();
    // The last frame's shots and blows.
    for (const RumbleRequest& rumble : runtime_.Get<InputState>().TakeRumbles()) {
        if (pads_) {
            pads_->Rumble(rumble);
        }
    }
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
        if (scriptOnly_ && FromThePlayer(event)) {
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_APP_TERMINATING:
            PlayerPrefs::Save();
            open = false;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            FocusChanged(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            FocusChanged(true);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event);
            break;
        case SDL_KEYDOWN:
            // The window keeps F11 (fullscreen) and F12 (a screenshot) for itself.
            if (event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F11) {
                window_->ToggleFullscreen();
                break;
            }
            if (event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F12) {
                pictureRequested_ = true;
                break;
            }
            // Escape frees the mouse in the game's input, as the frame reads its keys.
            [[fallthrough]];
        case SDL_KEYUP:
            // F1 always reaches the game's input, where the overlay looks for it: even while
            // the panel has the keyboard, and from scenario scripts too.
            if (event.key.keysym.scancode == SDL_SCANCODE_F1 ||
                !(overlay_ && overlay_->ProcessEvent(event))) {
                input_->HandleKey(event);
            }
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            if (TakesMouseBack(event)) {
                runtime_.Get<InputState>().TakeMouseBack();
                UpdateMouseCapture();
                break; // its release then finds no press and shoots nothing
            }
            if (!(overlay_ && overlay_->ProcessEvent(event))) {
                input_->HandleMouse(event);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!(overlay_ && overlay_->ProcessEvent(event))) {
                input_->HandleTouch(event);
            }
            break;
        default:
            if (pads_ && pads_->HandleEvent(event)) {
                break;
            }
            if (overlay_) {
                overlay_->ProcessEvent(event);
            }
            break;
        }
    }
    return open;
}
