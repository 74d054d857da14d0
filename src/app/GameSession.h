// One run of the game as the command line asks, taken a frame at a time: the desktop loop calls
// Frame() until it returns false, a browser calls it once per animation frame.
#pragma once

#include "app/CommandLine.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FrameTimer;
class GameWindow;
class PlatformRuntime;
class AudioSession;
class ScenarioRunner;
class ScreenshotHook;

// The seed of a run's random numbers: --seed when given, else 0 for a run that must repeat
// (headless, or a script's, in a window too) and `clock` for a player's.
std::uint32_t RunSeed(const CommandLine& options, bool headless, std::uint32_t clock);

class GameSession {
public:
    explicit GameSession(const CommandLine& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the first scene, the window and the script. 0 when the first frame may run, else
    // the exit status (after saying why on stderr).
    int Start();
    // Reads the window's events, steps one frame (a script in a window: a batch of its frames)
    // and shows the last. False once the run is over: its frames are done, the player closed
    // the window, the game quit or the script failed.
    bool Frame();
    // Closes the window and the sound, writes what the run was asked to write, and returns the
    // exit status: 0 on success, 1 when the scenario failed, 2 for a missing screenshot or dump.
    int Finish();

    // Frames shown in the window so far.
    std::uint64_t framesShown() const { return shown_; }
    // The failure of a scenario that failed, else empty.
    std::string scenarioFailure() const;
    // The page was hidden or shown (see GameWindow::SetPageVisible).
    void SetPageVisible(bool visible);

private:
    int StartScript();
    bool OpenWindow();
    void StepOnce(bool show);
    bool Over() const;

    CommandLine options_;
    bool headless_ = false;
    std::uint64_t frames_ = 0; // frames to run
    std::uint64_t ran_ = 0;
    std::uint64_t shown_ = 0;
    bool windowClosed_ = false;
    bool finished_ = false;
    std::unique_ptr<ScenarioRunner> runner_;
    std::unique_ptr<PlatformRuntime> runtime_;
    std::unique_ptr<AudioSession> audio_;
    FrameTimer* timer_ = nullptr; // owned by the runtime
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<ScreenshotHook> screenshot_;
};
