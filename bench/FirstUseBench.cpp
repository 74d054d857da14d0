// The frames where something is drawn, heard or spawned for the first time, against the steady
// frames just before them, rendered at 1280 x 720 offscreen: the menu's early frames, a level's
// first frame after the menu, the first zombie of Level5's wave, the first shot in Level4 and the
// scanner's first beam on clothes in Level1 and Level2. Each case runs once on a fresh GL context
// with the level's assets read cold, as a player meets it; the time reported is the worst frame of
// the first use, and the counters give the steady frame (median) and the ratio of the two.
#include "BenchLevel.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/QueueManager.h"
#include "game/combat/GunScript.h"
#include "game/combat/WeaponInventory.h"
#include "game/level/ObjectSwitcher.h"
#include "game/zombies/ZombieWaveSpawner.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSteadyFrames = 60;
// A first use may show a frame or two after its cause (an object woken in an update is drawn
// that frame, its sound starts the next): the worst of these frames is the first use's cost.
constexpr int kFirstUseFrames = 6;

double TimedStep(BenchLevel& level) {
    const auto start = std::chrono::steady_clock::now();
    level.Steps(1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<double> TimedSteps(BenchLevel& level, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        times.push_back(TimedStep(level));
    }
    return times;
}

void Report(benchmark::State& state, double first, double steady) {
    for (auto _ : state) {
        state.SetIterationTime(first);
    }
    state.counters["steady_ms"] = steady * 1e3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["ratio"] = first / steady;
}

// A fresh renderer on a fresh context, and nothing read yet, as at a level's first visit.
bool OpenCold(BenchLevel& level, benchmark::State& state, const char* scene, int frames) {
    Assets::ClearCache();
    return level.RenderOffscreen(state, 1280, 720) && level.Open(state, scene, frames);
}

// Steady frames, then `cause`, then the frames that show it; false skips the case (`cause`
// explains).
void MeasureFirstUse(
    benchmark::State& state, BenchLevel& level, const std::function<bool()>& cause,
    const std::function<bool()>& shown = [] { return true; }) {
    const double steady = Median(TimedSteps(level, kSteadyFrames));
    if (!cause()) {
        return;
    }
    const std::vector<double> first = TimedSteps(level, kFirstUseFrames);
    if (!shown()) {
        state.SkipWithError("the first use did not happen");
        return;
    }
    Report(state, *std::max_element(first.begin(), first.end()), steady);
}

void BM_FirstLevelFrame(benchmark::State& state) {
    const std::string scene = "Level" + std::to_string(state.range(0));
    BenchLevel level;
    // The game shows its menu, for a second at the least, before any level.
    std::string error;
    if (!OpenCold(level, state, "MainMenu", 60)) {
        return;
    }
    Assets::ClearCache();
    if (!level.runtime.OpenScene(SceneRequest::ByName(scene), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double first = TimedStep(level);
    // The intro's camera flies on; its frames half a second in are the steady ones.
    level.Steps(30);
    Report(state, first, Median(TimedSteps(level, kSteadyFrames)));
}
BENCHMARK(BM_FirstLevelFrame)
    ->ArgName("level")
    ->DenseRange(1, 8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The menu's frames after its first, over which the renderer warms its programs a part at a
// time: the worst of them against the menu's steady frame.
void BM_MenuFramesWhileWarming(benchmark::State& state) {
    BenchLevel level;
    if (!OpenCold(level, state, "MainMenu", 1)) {
        return;
    }
    const std::vector<double> warming = TimedSteps(level, 10);
    level.Steps(30);
    Report(state, *std::max_element(warming.begin(), warming.end()),
           Median(TimedSteps(level, kSteadyFrames)));
}
BENCHMARK(BM_MenuFramesWhileWarming)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstZombieFrame(benchmark::State& state) {
    BenchLevel level;
    if (!OpenCold(level, state, "Level5", 60)) {
        return;
    }
    auto* wave = level.runtime.activeScene()->FindObjectOfType<ZombieWaveSpawner>();
    if (wave == nullptr || wave->releasedCount() != 0) {
        state.SkipWithError("no wave waiting in Level5");
        return;
    }
    // The steady frames are the last ones before the release; the first use starts with it.
    std::vector<double> times;
    while (wave->releasedCount() == 0 && times.size() < 1200) {
        times.push_back(TimedStep(level));
    }
    if (wave->releasedCount() == 0 || times.size() < kSteadyFrames + 1) {
        state.SkipWithError("no zombie released");
        return;
    }
    const double release = times.back();
    times.pop_back();
    const std::vector<double> steady(times.end() - kSteadyFrames, times.end());
    std::vector<double> first = TimedSteps(level, kFirstUseFrames - 1);
    first.push_back(release);
    Report(state, *std::max_element(first.begin(), first.end()), Median(steady));
}
BENCHMARK(BM_FirstZombieFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstShotFrame(benchmark::State& state) {
    BenchLevel level;
    if (!OpenCold(level, state, "Level4", 420)) {
        return;
    }
    auto* inventory = level.runtime.activeScene()->FindObjectOfType<WeaponInventory>(true);
    if (inventory == nullptr || !ObjectSwitcher::instance) {
        state.SkipWithError("no weapon inventory or switcher");
        return;
    }
    ObjectSwitcher::instance->SwitchToGun();
    inventory->Select(1);
    level.Steps(30);
    GunScript* rifle = inventory->weapons.size() > 1 ? inventory->weapons[1].get() : nullptr;
    if (rifle == nullptr) {
        state.SkipWithError("the rifle is not in hand");
        return;
    }
    const std::int32_t rounds = rifle->bulletsInMagazine;
    InputState& input = level.runtime.Get<InputState>();
    MeasureFirstUse(
        state, level,
        [&] {
            input.QueueEvent({InputEvent::Kind::ButtonDown, KeyCode::None, "Fire1", 0.0f});
            level.Steps(1); // the trigger is read this frame; let go before the next shot
            input.QueueEvent({InputEvent::Kind::ButtonUp, KeyCode::None, "Fire1", 0.0f});
            return true;
        },
        [&] { return rifle->bulletsInMagazine < rounds; });
}
BENCHMARK(BM_FirstShotFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstScanFrame(benchmark::State& state) {
    const std::string scene = "Level" + std::to_string(state.range(0));
    BenchLevel level;
    if (!OpenCold(level, state, scene.c_str(), 420)) {
        return;
    }
    GunShootCloth* scanner = level.runtime.activeScene()->FindObjectOfType<GunShootCloth>(true);
    if (scanner == nullptr || !scanner->firePoint || !QueueManager::instance) {
        state.SkipWithError("no scanner or queue");
        return;
    }
    scanner->gameObject()->SetActive(false);
    QueueManager::instance->AllowEntry();
    level.Steps(600); // through the door to the stop point
    // The beam comes from the person's side, 0.7 away, at chest height.
    const glm::vec3 chest{0.0f, 1.25f, 3.5f};
    MeasureFirstUse(
        state, level,
        [&] {
            Transform* firePoint = scanner->firePoint.get();
            scanner->gameObject()->SetActive(true);
            firePoint->setPosition(chest + glm::vec3(0.7f, 0.0f, 0.0f));
            firePoint->setRotation(Rotation::LookRotation({-1.0f, 0.0f, 0.0f}));
            return true;
        },
        [&] { return static_cast<bool>(scanner->lastRenderer); });
}
BENCHMARK(BM_FirstScanFrame)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
