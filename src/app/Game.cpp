#include "app/Game.h"

#include "app/FrameTimer.h"
#include "app/GameWindow.h"
#include "app/HeadlessDump.h"
#include "app/Screenshot.h"
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceService.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/backend/GlRenderer.h"
#include "scenario/ScenarioRunner.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Taken while the executable's statics are set up, before main: the nearest this code gets to
// the moment the process started.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

// A headless run without a script or a frame count stops after this many frames.
constexpr std::uint64_t kDefaultHeadlessFrames = 600;

bool LoadGameLayers() {
    const std::string path = Assets::Root() + "/layers.json";
    if (!std::filesystem::exists(path)) {
        return true;
    }
    std::string error;
    if (!Layers::LoadTable(path, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Scenario screenshots: the frame just drawn, read back before it is presented.
bool TakePicture(const std::string& path, std::string& error) {
    return WritePng(ReadFramebuffer(Screen::width(), Screen::height()), path, error);
}

// F12 in the window: the frame just drawn goes to the screenshots folder beside the saved
// preferences, named by the local time (and a count, for several in one second).
void TakePlayerPicture() {
    const std::filesystem::path folder =
        std::filesystem::path(PreferenceStore::DefaultPath()).parent_path() / "screenshots";
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path path;
    for (int n = 0; n < 100; ++n) {
        path = folder / (std::string("checkpoint-") + stamp +
                         (n > 0 ? "-" + std::to_string(n) : "") + ".png");
        if (!std::filesystem::exists(path)) {
            break;
        }
    }
    std::string error;
    if (TakePicture(path.string(), error)) {
        Debug::Log("Screenshot saved to " + path.string());
    } else {
        Debug::LogWarning("Screenshot not saved: " + error);
    }
}

// Reads the script and sets up its runner. Returns 0, or after saying why, 2 for a script that
// cannot be read (a bad start) and 1 for a faulty line (a failed scenario).
int StartScript(const CommandLine& options, std::optional<ScenarioRunner>& runner) {
    try {
        ScenarioScript script = ScenarioScript::Load(options.script);
        try {
            runner.emplace(std::move(script), options.frameTime, TakePicture);
        } catch (const ScenarioParseError& e) {
            throw ScenarioParseError(options.script, e); // Load names the file, the runner not
        }
    } catch (const ScenarioParseError& e) {
        const bool unreadable = e.line() == 0;
        std::fprintf(stderr, "%s: %s\n", unreadable ? "error" : "scenario failed", e.what());
        return unreadable ? 2 : 1;
    }
    return 0;
}

bool WriteDump(const std::string& path, Runtime& runtime, std::uint64_t frames) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << BuildDump(runtime, frames).dump(2) << "\n";
    if (!out) {
        std::fprintf(stderr, "error: cannot write the dump to %s\n", path.c_str());
        return false;
    }
    return true;
}

// Headless, the first frame is only stepped (and drawn if a picture is due), never shown.
void ReportStartUp(bool headless) {
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart);
    std::printf("first frame %s %.1f ms after start\n", headless ? "stepped" : "on screen",
                elapsed.count());
    std::fflush(stdout);
}

} // namespace

int RunGame(const CommandLine& options) {
    std::setlocale(LC_TIME, ""); // weekday names in the device's language
    bool headless = options.headless;
    if (!headless && !Window::DisplayAvailable()) {
        Debug::Log("No display here (DISPLAY and WAYLAND_DISPLAY are unset); running headless.");
        headless = true;
    }
    if (!LoadGameLayers()) {
        return 2;
    }

    std::optional<ScenarioRunner> runner;
    if (!options.script.empty()) {
        if (const int status = StartScript(options, runner); status != 0) {
            return status;
        }
    }

    int status = 0;
    {
        PlatformRuntime runtime;
        runtime.Install(std::make_unique<PreferenceService>(PreferenceStore::Open(
            options.prefs.empty() ? PreferenceStore::DefaultPath() : options.prefs)));
        Application::SetBrowserAllowed(!headless);
        Random::InitState(options.seed.value_or(
            options.headless ? 0u : static_cast<std::uint32_t>(std::time(nullptr))));
        AudioSession audio(headless); // a silent device when headless
        std::string error;
        const SceneRequest first = SceneRequest::Parse(options.scene);
        if (!runtime.LoadBuildList(error) && first.kind != SceneRequest::Kind::File) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return 2;
        }
        if (!runtime.OpenScene(first, error)) {
            std::fprintf(stderr, "error: the scene %s was refused: %s\n", first.Describe().c_str(),
                         error.c_str());
            return 2;
        }
        if (runner) {
            runtime.AddHooks(&*runner);
        }
        // A headless run draws only for screenshots (--screenshot or a script's), offscreen, and
        // only on their frames.
        // In a window the developer overlay shows where each frame's time goes. Its render mark
        // must come before the renderer's, which the window adds.
        FrameTimer* timer = nullptr;
        if (!headless) {
            timer = &runtime.Install(std::make_unique<FrameTimer>());
            runtime.AddHooks(timer);
        }
        std::unique_ptr<GameWindow> window;
        if (!headless || !options.screenshot.empty() || (runner && runner->takesPictures())) {
            window = GameWindow::Open(headless ? Window::Kind::Offscreen : Window::Kind::Desktop,
                                      options.fullscreen, runtime, error);
            if (!window) {
                std::fprintf(stderr, "error: %s\n", error.c_str());
                if (runner) {
                    runtime.RemoveHooks(&*runner);
                }
                return 2;
            }
        }
        std::optional<ScreenshotHook> screenshot;
        if (!options.screenshot.empty()) {
            screenshot.emplace(options.screenshot, *options.screenshotFrame);
            runtime.AddHooks(&*screenshot);
        }

        const std::uint64_t untilQuit = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t frames = options.frames.value_or(
            runner ? runner->lastFrame() + 1 : (headless ? kDefaultHeadlessFrames : untilQuit));
        std::uint64_t ran = 0;
        while (ran < frames) {
            double frameTime = options.frameTime;
            if (!headless) {
                if (!window->PumpEvents()) {
                    break; // the player closed the window
                }
                frameTime = window->TakeFrameTime();
            } else if (window) {
                const std::uint64_t frame = runtime.frameCount();
                window->renderer().setEnabled((screenshot && frame == screenshot->frame()) ||
                                              (runner && runner->needsPicture(frame)));
            }
            runtime.Step(frameTime);
            ++ran;
            if (!headless) {
                if (window->TakePictureRequest()) {
                    TakePlayerPicture();
                }
                window->Present();
                if (timer != nullptr) {
                    timer->Presented();
                }
            }
            if (options.startupTime && ran == 1) {
                ReportStartUp(headless);
            }
            if ((runner && runner->failed()) || runtime.quitRequested()) {
                break;
            }
        }
        if (screenshot && !screenshot->written()) {
            const std::string why =
                !screenshot->error().empty()
                    ? screenshot->error()
                    : "the run ended before frame " + std::to_string(screenshot->frame());
            std::fprintf(stderr, "error: no screenshot: %s\n", why.c_str());
            status = 2;
        }
        if (screenshot) {
            runtime.RemoveHooks(&*screenshot);
        }
        // The sound device may still be opening on its own thread, and SDL must not stop the
        // window's video while it starts its audio: the sound goes first.
        AudioSystem::Stop();
        window.reset();
        if (timer != nullptr) {
            runtime.RemoveHooks(timer);
        }
        if (runner && runner->failed()) {
            std::fprintf(stderr, "scenario failed: %s: %s\n", options.script.c_str(),
                         runner->failure().c_str());
            status = 1;
        }
        if (!options.dump.empty() && !WriteDump(options.dump, runtime, ran) && status == 0) {
            status = 2;
        }
        if (runner) {
            runtime.RemoveHooks(&*runner);
        }
        // Closing is a normal end: everything written so far is made durable.
        PlayerPrefs::Save();
    }
    return status;
}
