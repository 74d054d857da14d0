// What the scanner costs a frame: Level3 with its first person standing at the stop point, once
// with the scanner's beam resting on his clothes (the ray, the circle written into the clothing's
// overrides, the particle beam re-aimed) and once with the scanner switched off. Reports heap
// allocations a frame.
#include "Scripts/GunShootCloth.h"
#include "Scripts/QueueManager.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

std::uint64_t HeapAllocationCount();

namespace {

constexpr double kFrame = 1.0 / 60.0;

void ScannerFrame(benchmark::State& state, bool scanning) {
    PlatformRuntime runtime;
    Debug::SetEchoToConsole(false);
    auto store = PreferenceStore::Open(":memory:");
    PlayerPrefs::Use(store.get());
    std::string error;
    if (!Layers::LoadTable(Assets::Root() + "/layers.json", error) ||
        !runtime.LoadBuildList(error) ||
        !runtime.OpenScene(SceneRequest::ByName("Level3"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 420; ++i) { // through the intro
        runtime.Step(kFrame);
    }
    QueueManager::instance->AllowEntry();
    for (int i = 0; i < 600; ++i) { // through the door to the stop point
        runtime.Step(kFrame);
    }
    GunShootCloth* scanner = runtime.activeScene()->FindObjectOfType<GunShootCloth>();
    if (scanner == nullptr || !scanner->firePoint) {
        state.SkipWithError("no scanner");
        return;
    }
    // People at the stop point face along +x: the beam comes from 0.7 in front, at the chest.
    const glm::vec3 chest{0.0f, 1.25f, 3.5f};
    Transform* firePoint = scanner->firePoint.get();
    firePoint->setPosition(chest + glm::vec3(0.7f, 0.0f, 0.0f));
    firePoint->setRotation(Rotation::LookRotation({-1.0f, 0.0f, 0.0f}));
    scanner->gameObject()->SetActive(scanning);
    for (int i = 0; i < 120; ++i) {
        runtime.Step(kFrame);
    }
    if (scanning && !scanner->lastRenderer) {
        state.SkipWithError("the beam is not on the clothes");
        return;
    }
    const std::uint64_t before = HeapAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocationCount() - before) / static_cast<double>(frames);
    if (scanning && !scanner->isScanning) {
        state.SkipWithError("the beam left the clothes");
    }
    PlayerPrefs::Use(nullptr);
}

void BM_LevelFrameScannerOff(benchmark::State& state) {
    ScannerFrame(state, false);
}
void BM_LevelFrameBeamOnClothes(benchmark::State& state) {
    ScannerFrame(state, true);
}
BENCHMARK(BM_LevelFrameScannerOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrameBeamOnClothes)->Unit(benchmark::kMicrosecond);

} // namespace
