// Opening each scene of the build as a scene change does: cold, with nothing loaded before it
// (the scene file, its prefabs, meshes, sounds and materials read and built, and its objects
// woken), and warm, with its assets already loaded by an earlier visit.
#include "platform/PlatformRuntime.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_SceneLoad(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    const auto store = PreferenceStore::Open(":memory:");
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto index = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    std::string name;
    if (!cold) {
        PlatformRuntime warmUp;
        PlayerPrefs::Use(store.get());
        if (!warmUp.LoadBuildList(error) ||
            !warmUp.OpenScene(SceneRequest::ByIndex(index), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        PlayerPrefs::Use(nullptr);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<PlatformRuntime>();
        PlayerPrefs::Use(store.get());
        if (!runtime->LoadBuildList(error) || index >= runtime->sceneCountInBuildSettings()) {
            state.SkipWithError(error.empty() ? "no such build index" : error.c_str());
            state.ResumeTiming();
            break;
        }
        name = runtime->buildList()[static_cast<std::size_t>(index)];
        if (cold) {
            Assets::ClearCache();
        }
        state.ResumeTiming();
        if (!runtime->OpenScene(SceneRequest::ByIndex(index), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        PlayerPrefs::Use(nullptr);
        runtime.reset();
        state.ResumeTiming();
    }
    state.SetLabel(name);
}
BENCHMARK(BM_SceneLoad)
    ->ArgNames({"build_index", "cold"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
