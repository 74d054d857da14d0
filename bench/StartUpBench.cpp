// Start-up as the game does it, to the first frame of the menu drawn: the runtime, the sound
// output on the default device, the build list, the menu scene, the window (offscreen here, on
// this machine's GL) with its renderer, and one frame waited for.
#include "app/GameWindow.h"
#include "app/Screenshot.h"
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

void BM_StartUpToFirstMenuFrame(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    const auto store = PreferenceStore::Open(":memory:");
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Assets::ClearCache();
        auto runtime = std::make_unique<PlatformRuntime>();
        PlayerPrefs::Use(store.get());
        std::optional<AudioSession> audio(std::in_place, false);
        std::unique_ptr<GameWindow> window;
        if (!runtime->LoadBuildList(error) ||
            !runtime->OpenScene(SceneRequest::ByName("MainMenu"), error) ||
            !(window = GameWindow::Open(Window::Kind::Offscreen, false, *runtime, error))) {
            state.SkipWithError(error.c_str());
            break;
        }
        runtime->Step(1.0 / 60);
        // Reading a pixel back waits until the frame is drawn.
        benchmark::DoNotOptimize(ReadFramebuffer(1, 1).pixels.data());
        state.PauseTiming();
        audio.reset(); // before the window: SDL's audio may still be starting
        window.reset();
        PlayerPrefs::Use(nullptr);
        runtime.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
