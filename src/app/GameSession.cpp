#include "app/GameSession.h"

#include "app/FrameTimer.h"
#include "app/GameWindow.h"
#include "app/HeadlessDump.h"
#include "app/Screenshot.h"
#include "game/level/SaveNoticeService.h"
#include "game/player/ControlPreferences.h"
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPath.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceService.h"
#include "platform/prefs/PreferenceStore.h"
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
#include <utility>

namespace {

// Taken while the executable's statics are set up, before main: the nearest this code gets to
// the moment the process started.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

// A headless run without a script or a frame count stops after this many frames.
constexpr std::uint64_t kDefaultHeadlessFrames = 600;

bool LoadGameLayers() {
    std::string path;
    std::string error;
    if (!AssetPath::Find({Assets::Root()}, "layers", {".json"}, path, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return false;
    }
    if (path.empty()) {
        return true;
    }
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
        std::error_code taken;
        if (!std::filesystem::exists(path, taken)) {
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

// A scripted run in a window fast-forwards: each shown frame steps script frames for up to this
// long, drawing only the last of them and those the script takes pictures of.
constexpr auto kScriptedBatch = std::chrono::milliseconds(12);

} // namespace

std::uint32_t RunSeed(const CommandLine& options, bool headless, std::uint32_t clock) {
    if (options.seed) {
        return *options.seed;
    }
    // A script plays the same wherever it runs: in a window it keeps its own fixed clock, and
    // the seed picks the points a wave comes in from, so with the clock's seed the zombies walk
    // other ways past the script's aim and land other blows.
    return headless || !options.script.empty() ? 0u : clock;
}

GameSession::GameSession(const CommandLine& options) : options_(options) {}

GameSession::~GameSession() {
    if (!finished_) {
        Finish();
    }
}

std::string GameSession::scenarioFailure() const {
    return runner_ && runner_->failed() ? runner_->failure() : std::string();
}

void GameSession::SetPageVisible(bool visible) {
    if (window_ && !headless_) {
        window_->SetPageVisible(visible);
    }
}

// Reads the script and sets up its runner. Returns 0, or after saying why, 2 for a script that
// cannot be read (a bad start) and 1 for a faulty line (a failed scenario).
int GameSession::StartScript() {
    try {
        ScenarioScript script = ScenarioScript::Load(options_.script);
        try {
            runner_ = std::make_unique<ScenarioRunner>(std::move(script), options_.frameTime,
                                                       TakePicture);
            // A script that writes the controls' preferences plays with them at once.
            runner_->SetPreferenceListener([] { ControlPreferences::Load(); });
        } catch (const ScenarioParseError& e) {
            throw ScenarioParseError(options_.script, e); // Load names the file, the runner not
        }
    } catch (const ScenarioParseError& e) {
        const bool unreadable = e.line() == 0;
        std::fprintf(stderr, "%s: %s\n", unreadable ? "error" : "scenario failed", e.what());
        return unreadable ? 2 : 1;
    }
    return 0;
}

int GameSession::Start() {
    std::setlocale(LC_TIME, ""); // weekday names in the device's language
    headless_ = options_.headless;
    if (!headless_ && !Window::DisplayAvailable()) {
        Debug::Log("No display here (DISPLAY and WAYLAND_DISPLAY are unset); running headless.");
        headless_ = true;
    }
    if (!LoadGameLayers()) {
        return 2;
    }
    if (!options_.script.empty()) {
        if (const int status = StartScript(); status != 0) {
            return status;
        }
    }

    runtime_ = std::make_unique<PlatformRuntime>();
    if (options_.width > 0) {
        // Before the first scene, so that its first layout is already for this screen.
        runtime_->SetScreenSize(options_.width, options_.height);
    }
    runtime_->Install(std::make_unique<PreferenceService>(PreferenceStore::Open(
        options_.prefs.empty() ? PreferenceStore::DefaultPath() : options_.prefs)));
    runtime_->Install(std::make_unique<SaveNoticeService>());
    ControlPreferences::Load();
    Application::SetBrowserAllowed(!headless_);
    Random::InitState(RunSeed(options_, headless_, static_cast<std::uint32_t>(std::time(nullptr))));
    audio_ = std::make_unique<AudioSession>(headless_); // a silent device when headless
    std::string error;
    const SceneRequest first = SceneRequest::Parse(options_.scene);
    if (!runtime_->LoadBuildList(error) && first.kind != SceneRequest::Kind::File) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 2;
    }
    if (!runtime_->OpenScene(first, error)) {
        std::fprintf(stderr, "error: the scene %s was refused: %s\n", first.Describe().c_str(),
                     error.c_str());
        return 2;
    }
    if (runner_) {
        runtime_->AddHooks(runner_.get());
    }
    // In a window the developer overlay shows where each frame's time goes. Its render mark
    // must come before the renderer's, which the window adds.
    if (!headless_) {
        timer_ = &runtime_->Install(std::make_unique<FrameTimer>());
        runtime_->AddHooks(timer_);
    }
    if (!OpenWindow()) {
        return 2;
    }
    if (!options_.screenshot.empty()) {
        screenshot_ =
            std::make_unique<ScreenshotHook>(options_.screenshot, *options_.screenshotFrame);
        runtime_->AddHooks(screenshot_.get());
    }
    const std::uint64_t untilQuit = std::numeric_limits<std::uint64_t>::max();
    frames_ = options_.frames.value_or(runner_ ? runner_->lastFrame() + 1
                                               : (headless_ ? kDefaultHeadlessFrames : untilQuit));
    return 0;
}

// A headless run draws only for screenshots (--screenshot or a script's), offscreen, and only
// on their frames.
bool GameSession::OpenWindow() {
    if (headless_ && options_.screenshot.empty() && !(runner_ && runner_->takesPictures())) {
        return true;
    }
    std::string error;
    window_ = GameWindow::Open(headless_ ? Window::Kind::Offscreen : Window::Kind::Desktop,
                               options_.fullscreen, *runtime_, error);
    if (!window_) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return false;
    }
    if (runner_) {
        window_->PlayScriptOnly();
    }
    return true;
}

bool GameSession::Over() const {
    return ran_ >= frames_ || windowClosed_ || (runner_ && runner_->failed()) ||
           runtime_->quitRequested();
}

// One step of the runtime. At a fixed frame time (headless, or a script in a window) it is drawn
// only when `show` or when a picture of it is due.
void GameSession::StepOnce(bool show) {
    const bool fixedStep = headless_ || runner_;
    if (window_ && fixedStep) {
        const std::uint64_t frame = runtime_->frameCount();
        window_->SetRendering(show || (screenshot_ && frame == screenshot_->frame()) ||
                              (runner_ && runner_->needsPicture(frame)));
    }
    runtime_->Step(fixedStep ? options_.frameTime : window_->TakeFrameTime());
    ++ran_;
}

bool GameSession::Frame() {
    if (finished_ || Over()) {
        return false;
    }
    if (headless_) {
        StepOnce(false);
    } else {
        if (!window_->PumpEvents()) {
            windowClosed_ = true; // the player closed the window
            return false;
        }
        if (runner_) {
            // A script keeps its own clock: as many of its frames as fit in the batch, the
            // last one drawn and shown.
            const auto start = std::chrono::steady_clock::now();
            bool last = false;
            while (!last && !Over()) {
                last = std::chrono::steady_clock::now() - start >= kScriptedBatch ||
                       ran_ + 1 >= frames_;
                StepOnce(last);
            }
        } else {
            StepOnce(true);
        }
        if (window_->TakePictureRequest()) {
            TakePlayerPicture();
        }
        window_->Present();
        ++shown_;
        if (timer_ != nullptr) {
            timer_->Presented();
        }
    }
    // The first frame: stepped headless, on screen in a window (a script's first batch may
    // step several before it shows one).
    if (options_.startupTime && (headless_ ? ran_ : shown_) == 1) {
        ReportStartUp(headless_);
    }
    return !Over();
}

int GameSession::Finish() {
    if (finished_) {
        return 0;
    }
    finished_ = true;
    if (!runtime_) {
        return 0;
    }
    int status = 0;
    if (screenshot_ && !screenshot_->written()) {
        const std::string why =
            !screenshot_->error().empty()
                ? screenshot_->error()
                : "the run ended before frame " + std::to_string(screenshot_->frame());
        std::fprintf(stderr, "error: no screenshot: %s\n", why.c_str());
        status = 2;
    }
    if (screenshot_) {
        runtime_->RemoveHooks(screenshot_.get());
        screenshot_.reset();
    }
    // The sound device may still be opening on its own thread, and SDL must not stop the
    // window's video while it starts its audio: the sound goes first.
    AudioSystem::Stop();
    window_.reset();
    if (timer_ != nullptr) {
        runtime_->RemoveHooks(timer_);
        timer_ = nullptr;
    }
    if (runner_ && runner_->failed()) {
        std::fprintf(stderr, "scenario failed: %s: %s\n", options_.script.c_str(),
                     runner_->failure().c_str());
        status = 1;
    }
    if (!options_.dump.empty() && !WriteDump(options_.dump, *runtime_, ran_) && status == 0) {
        status = 2;
    }
    if (runner_) {
        runtime_->RemoveHooks(runner_.get());
    }
    // Closing is a normal end: everything written so far is made durable.
    PlayerPrefs::Save();
    audio_.reset();
    runtime_.reset();
    return status;
}
