// What the scanner costs a frame: Level3 with its first person standing at the stop point, once
// with the scanner's beam resting on his clothes (the ray, the circle written into the clothing's
// overrides, the particle beam re-aimed) and once with the scanner switched off. Reports heap
// allocations a frame.
#include "BenchLevel.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/QueueManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <benchmark/benchmark.h>

namespace {

void ScannerFrame(benchmark::State& state, bool scanning) {
    BenchLevel level;
    if (!level.Open(state, "Level3")) {
        return;
    }
    QueueManager::instance->AllowEntry();
    level.Steps(600); // through the door to the stop point
    GunShootCloth* scanner = level.runtime.activeScene()->FindObjectOfType<GunShootCloth>();
    if (scanner == nullptr || !scanner->firePoint) {
        state.SkipWithError("no scanner");
        return;
    }
    // The beam comes from the person's side, 0.7 away, at chest height.
    const glm::vec3 chest{0.0f, 1.25f, 3.5f};
    Transform* firePoint = scanner->firePoint.get();
    firePoint->setPosition(chest + glm::vec3(0.7f, 0.0f, 0.0f));
    firePoint->setRotation(Rotation::LookRotation({-1.0f, 0.0f, 0.0f}));
    scanner->gameObject()->SetActive(scanning);
    level.Steps(120);
    if (scanning && !scanner->lastRenderer) {
        state.SkipWithError("the beam is not on the clothes");
        return;
    }
    level.MeasureSteadyFrames(state);
    if (scanning && !scanner->isScanning) {
        state.SkipWithError("the beam left the clothes");
    }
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
