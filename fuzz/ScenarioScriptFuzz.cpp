// Fuzz target: scenario scripts. Each input is parsed; one that parses is scheduled and played
// for a few frames on a small test scene, so that addresses, values and expectations are
// resolved against real objects.
#include "platform/PlatformRuntime.h"
#include "scenario/ScenarioRunner.h"
#include "scenario/ScenarioScript.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
constexpr std::uint64_t kMaxFrames = 12; // enough for `at f3`, `at 0.1s..0.15s`, ...

void Play(ScenarioScript script) {
    // One runtime for the whole run, never destroyed: at exit the process-wide object table
    // may already be gone, and a runtime torn down after it would free into freed memory.
    static PlatformRuntime& runtime = *new PlatformRuntime;
    std::string error;
    if (!runtime.OpenScene(SceneRequest::ByFile(CHECKPOINT_FUZZ_SCENE), error)) {
        return;
    }
    ScenarioRunner runner(std::move(script), kFrameTime);
    runtime.AddHooks(&runner);
    const std::uint64_t frames = std::min(runner.lastFrame() + 1, kMaxFrames);
    for (std::uint64_t i = 0; i < frames && !runner.failed(); ++i) {
        runtime.Step(kFrameTime);
    }
    runtime.RemoveHooks(&runner);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Play(ScenarioScript::Parse(text));
    } catch (const ScenarioParseError&) {
        // A malformed line, a time beyond the run or a window that ends before it starts: the
        // message is the script's answer. Anything else escaping is a fault.
    }
    return 0;
}
