// The cost of a frame: updating components, waiting and resuming routines, and whether a steady
// frame allocates; and how the walk over components scales, for components with nothing to do
// every frame, for components that move their objects and for ones that only count.
#include "platform/PlatformRuntime.h"
#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};
} // namespace

// The count so far, for the other benchmarks of this program.
std::uint64_t HeapAllocationCount() {
    return allocations.load();
}

// Counts every heap allocation of the benchmark process. (g++ cannot see that the matching
// operator delete below frees with free() too.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// A component with a little per-frame work and one routine that waits a long time.
class Spinner : public Behaviour {
    REFLECT_COMPONENT(Spinner)
public:
    void Start() override { StartCoroutine(Sleep()); }
    void Update() override {
        transform()->setLocalPosition(transform()->localPosition() + glm::vec3(0.001f, 0, 0));
    }

private:
    Routine Sleep() { co_await WaitForSeconds{1e9}; }
};

// Moves its object a little every frame, and nothing else.
class Mover : public Behaviour {
    REFLECT_COMPONENT(Mover)
public:
    void Update() override {
        transform()->setLocalPosition(transform()->localPosition() + glm::vec3(0.001f, 0, 0));
    }
};

// Counts its own updates: what is left of a frame is the walk over the components and the
// calls, without the transforms and what follows their moves (the physics' list of moves).
class Counter : public Behaviour {
    REFLECT_COMPONENT(Counter)
public:
    void Update() override { ++updates; }
    int updates = 0;
};

// Starts, and then has nothing to do in any frame.
class Idler : public Behaviour {
    REFLECT_COMPONENT(Idler)
public:
    void Start() override { started = true; }
    bool started = false;
};

class Ticker : public Behaviour {
    REFLECT_COMPONENT(Ticker)
public:
    void Start() override { StartCoroutine(Tick()); }
    int ticks = 0;

private:
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

} // namespace

REFLECT_BEGIN(Spinner, Behaviour) {}
REFLECT_BEGIN(Mover, Behaviour) {}
REFLECT_BEGIN(Counter, Behaviour) {
    t.Field("updates", &Counter::updates);
}
REFLECT_BEGIN(Idler, Behaviour) {
    t.Field("started", &Idler::started);
}
REFLECT_BEGIN(Ticker, Behaviour) {
    t.Field("ticks", &Ticker::ticks);
}

namespace {

template <class C> std::unique_ptr<Runtime> MakeWorld(int count) {
    Debug::SetEchoToConsole(false);
    auto runtime = std::make_unique<PlatformRuntime>();
    auto scene = std::make_unique<Scene>("Bench");
    for (int i = 0; i < count; ++i) {
        scene->CreateGameObject("Object")->AddComponent<C>();
    }
    runtime->StartScene(std::move(scene));
    for (int i = 0; i < 3; ++i) { // past the starts: what follows is a steady frame
        runtime->Step(1.0 / 60);
    }
    return runtime;
}

// Steps a warmed-up world for as long as the benchmark asks, counting heap allocations.
void StepSteadyFrames(benchmark::State& state, Runtime& runtime) {
    const std::uint64_t before = allocations.load();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}

void BM_FrameWith1000UpdatingComponentsAnd1000WaitingRoutines(benchmark::State& state) {
    auto runtime = MakeWorld<Spinner>(1000);
    StepSteadyFrames(state, *runtime);
    state.counters["routines"] = static_cast<double>(runtime->scheduler().RunningCount());
}
BENCHMARK(BM_FrameWith1000UpdatingComponentsAnd1000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_Resume10000Routines(benchmark::State& state) {
    auto runtime = MakeWorld<Ticker>(10000);
    StepSteadyFrames(state, *runtime);
}
BENCHMARK(BM_Resume10000Routines)->Unit(benchmark::kMicrosecond);

// A steady frame of `count` components of one kind; "per_component" is the frame's time
// divided by the count.
template <class C> void FrameOfComponents(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto runtime = MakeWorld<C>(count);
    StepSteadyFrames(state, *runtime);
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameWithIdleComponents(benchmark::State& state) {
    FrameOfComponents<Idler>(state);
}
BENCHMARK(BM_FrameWithIdleComponents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    FrameOfComponents<Mover>(state);
}
BENCHMARK(BM_FrameWithUpdatingComponents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_FrameWithSelfCountingComponents(benchmark::State& state) {
    FrameOfComponents<Counter>(state);
}
BENCHMARK(BM_FrameWithSelfCountingComponents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
