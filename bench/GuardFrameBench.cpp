// A steady frame of a play scene with the guard on: Level2 after the intro, the guard standing
// in the checkpoint room (movement, look, zoom, crouch, ground check, jump and its lift, step
// and jump sounds all running), and walking with a key held. Reports heap allocations a frame.
#include "platform/PlatformRuntime.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "player/FirstPersonMovement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

std::uint64_t HeapAllocationCount();

namespace {

constexpr double kFrame = 1.0 / 60.0;

void GuardFrame(benchmark::State& state, bool walking) {
    PlatformRuntime runtime;
    Debug::SetEchoToConsole(false);
    auto store = PreferenceStore::Open(":memory:");
    PlayerPrefs::Use(store.get());
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error) ||
        !runtime.LoadBuildList(error) ||
        !runtime.OpenScene(SceneRequest::ByName("Level2"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 420; ++i) { // through the intro, and settled on the floor
        runtime.Step(kFrame);
    }
    if (!FirstPersonMovement::instance) {
        state.SkipWithError("no guard in the scene");
        return;
    }
    if (walking) {
        // One second of walking left: 5 units, short of the room's side wall.
        InputEvent e{};
        e.kind = InputEvent::Kind::KeyDown;
        e.key = KeyCode::A;
        runtime.Get<InputState>().QueueEvent(e);
    }
    for (int i = 0; i < 120; ++i) {
        runtime.Step(kFrame);
    }
    const std::uint64_t before = HeapAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocationCount() - before) / static_cast<double>(frames);
    PlayerPrefs::Use(nullptr);
}

void BM_GuardStandingFrame(benchmark::State& state) {
    GuardFrame(state, false);
}
void BM_GuardWalkingFrame(benchmark::State& state) {
    GuardFrame(state, true);
}
BENCHMARK(BM_GuardStandingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuardWalkingFrame)->Unit(benchmark::kMicrosecond)->Iterations(60);

} // namespace
