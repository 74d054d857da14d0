// A steady frame of a play scene with the guard on: Level2 after the intro, the guard standing
// in the checkpoint room (movement, look, zoom, crouch, ground check, jump and its lift, step
// and jump sounds all running), and walking with a key held. Reports heap allocations a frame.
#include "BenchLevel.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

#include <benchmark/benchmark.h>

namespace {

void GuardFrame(benchmark::State& state, bool walking) {
    BenchLevel level;
    if (!level.Open(state, "Level2")) {
        return;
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
        level.runtime.Get<InputState>().QueueEvent(e);
    }
    level.Steps(120);
    level.MeasureSteadyFrames(state);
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
