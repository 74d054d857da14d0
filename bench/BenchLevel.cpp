#include "BenchLevel.h"

#include "app/Screenshot.h"
#include "app/Window.h"
#include "platform/core/Screen.h"
#include "platform/render/backend/GlRenderer.h"

#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/prefs/PlayerPrefs.h"

#include <cstdint>
#include <ctime>
#include <string>

std::uint64_t HeapAllocationCount();

BenchLevel::BenchLevel() : store_(PreferenceStore::Open(":memory:")) {
    Debug::SetEchoToConsole(false);
    PlayerPrefs::Use(store_.get());
}

BenchLevel::~BenchLevel() {
    if (renderer_) {
        // The runtime outlives this destructor body, so it must drop its raw pointer before the
        // renderer dies. The renderer goes before the window because its GL objects need the
        // window's context.
        runtime.RemoveHooks(renderer_.get());
        renderer_.reset();
        window_.reset();
        Screen::SetSize(1280, 720);
    }
    PlayerPrefs::Use(nullptr);
}

bool BenchLevel::RenderOffscreen(benchmark::State& state, int width, int height) {
    std::string error;
    Screen::SetSize(width, height);
    window_ = Window::Open(Window::Kind::Offscreen, {width, height}, false, error);
    if (!window_) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return false;
    }
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->error().empty()) {
        state.SkipWithError(renderer_->error().c_str());
        return false;
    }
    runtime.AddHooks(renderer_.get());
    return true;
}

void BenchLevel::Step() {
    runtime.Step(kFrame);
    if (renderer_) {
        // Reading a pixel back waits until the frame is drawn. Its image is the benchmark's,
        // not the frame's: its allocations are left out of the frame's count.
        const std::uint64_t before = HeapAllocationCount();
        benchmark::DoNotOptimize(ReadFramebuffer(1, 1).pixels.data());
        readBackAllocations_ += HeapAllocationCount() - before;
    }
}

bool BenchLevel::Open(benchmark::State& state, const char* scene, int frames) {
    std::string error;
    // The chain stops at the first failure, leaving that step's message in error.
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
        Step();
    }
}

namespace {

// Every thread's processor time so far, the software rasteriser's workers included.
double ProcessCpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // For example, 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

} // namespace

void BenchLevel::MeasureSteadyFrames(benchmark::State& state) {
    const std::uint64_t before = HeapAllocationCount();
    const std::uint64_t readBackBefore = readBackAllocations_;
    const double cpuBefore = ProcessCpuMillis();
    std::int64_t frames = 0;
    for (auto _ : state) {
        Step();
        ++frames;
    }
    const std::uint64_t readBack = readBackAllocations_ - readBackBefore;
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocationCount() - before - readBack) /
        static_cast<double>(frames);
    // The work of a frame over all threads: unlike the real time it does not grow when other
    // programs share the cores, so it compares runs on a busy machine.
    state.counters["all_threads_ms"] =
        (ProcessCpuMillis() - cpuBefore) / static_cast<double>(frames);
}
