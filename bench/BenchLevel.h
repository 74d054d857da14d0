// A play scene opened as the game opens it, for benchmarks of its steady frames: an in-memory
// preference store, the layer table, the build list, and the intro run through.
#pragma once

#include "platform/PlatformRuntime.h"
#include "platform/prefs/PreferenceStore.h"

class GlRenderer;
class Window;

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

class BenchLevel {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    BenchLevel();
    ~BenchLevel();
    BenchLevel(const BenchLevel&) = delete;
    BenchLevel& operator=(const BenchLevel&) = delete;

    // Opens `scene` and runs `frames` frames (by default through the intro, settled on the
    // floor); false, with the benchmark skipped and told why, when the scene does not open.
    bool Open(benchmark::State& state, const char* scene, int frames = 420);
    // Draws every later frame offscreen at `width` x `height` and waits for it; call before
    // Open. False, with the benchmark skipped and told why, when there is no GL here.
    bool RenderOffscreen(benchmark::State& state, int width, int height);
    void Steps(int frames);
    // Runs the benchmark's frames and reports "allocs_per_frame", heap allocations a frame (the
    // read-back that waits for a drawn frame left out), and
    // "all_threads_ms", the processor time of a frame over every thread.
    void MeasureSteadyFrames(benchmark::State& state);

    PlatformRuntime runtime;

private:
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::uint64_t readBackAllocations_ = 0;

    void Step();
};
