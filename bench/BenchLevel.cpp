#include "BenchLevel.h"

#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/prefs/PlayerPrefs.h"

#include <cstdint>
#include <string>

std::uint64_t HeapAllocationCount();

BenchLevel::BenchLevel() : store_(PreferenceStore::Open(":memory:")) {
    Debug::SetEchoToConsole(false);
    PlayerPrefs::Use(store_.get());
}

BenchLevel::~BenchLevel() {
    PlayerPrefs::Use(nullptr);
}

bool BenchLevel::Open(benchmark::State& state, const char* scene, int frames) {
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error) ||
        !runtime.LoadBuildList(error) || !runtime.OpenScene(SceneRequest::ByName(scene), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Steps(frames);
    return true;
}

void BenchLevel::Steps(int frames) {
    for (int i = 0; i < frames; ++i) {
        runtime.Step(kFrame);
    }
}

void BenchLevel::MeasureSteadyFrames(benchmark::State& state) {
    const std::uint64_t before = HeapAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocationCount() - before) / static_cast<double>(frames);
}
