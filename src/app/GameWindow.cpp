#include "app/GameWindow.h"

#include "app/DevOverlay.h"
#include "app/WindowInput.h"
#include "platform/core/Application.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/backend/GlRenderer.h"

#include <SDL.h>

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

void GameWindow::FocusChanged(bool hasFocus) {
    if (!hasFocus) {
        // The system may end a backgrounded game without another word: keep the progress now.
        PlayerPrefs::Save();
        input_->ReleaseAll();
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

bool GameWindow::PumpEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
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
            // The window keeps F11 (fullscreen) for itself.
            if (event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F11) {
                window_->ToggleFullscreen();
                break;
            }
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
            if (overlay_) {
                overlay_->ProcessEvent(event);
            }
            break;
        }
    }
    return open;
}
