// Every play scene's steady frame after its intro, simulated alone and then drawn at 1280 x 720
// offscreen (on this machine's GL, Mesa's software rasteriser here), one after the other in one
// run so that the two can be read side by side.
#include "BenchLevel.h"

#include "platform/prefs/PlayerPrefs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_LevelFrame(benchmark::State& state) {
    const std::string scene = "Level" + std::to_string(state.range(0));
    const bool rendered = state.range(1) != 0;
    BenchLevel level;
    if (rendered && !level.RenderOffscreen(state, 1280, 720)) {
        return;
    }
    if (!level.Open(state, scene.c_str())) {
        return;
    }
    level.MeasureSteadyFrames(state);
}

// Every level simulated, then every level rendered: the two halves of the table line up by
// level. A rendered frame's count includes the one-pixel read-back that waits for it.
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"level", "rendered"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Every level's rendered frame at each graphics quality (0 Low, 1 Medium, 2 High), chosen as the
// menu saves it; run it with LP_NUM_THREADS=2 as well for a weak phone's two cores.
void BM_LevelFrameQuality(benchmark::State& state) {
    const std::string scene = "Level" + std::to_string(state.range(0));
    BenchLevel level;
    PlayerPrefs::SetInt("QualityLevel", static_cast<int>(state.range(1)));
    if (!level.RenderOffscreen(state, 1280, 720) || !level.Open(state, scene.c_str())) {
        return;
    }
    level.MeasureSteadyFrames(state);
}

BENCHMARK(BM_LevelFrameQuality)
    ->ArgNames({"level", "quality"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
