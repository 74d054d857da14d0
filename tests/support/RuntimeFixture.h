// The set-up most tests share: a runtime of their own, a scene to build objects in (or one
// opened through the build list) and frames stepped at a fixed frame time.
#pragma once

#include "platform/PlatformRuntime.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>

// The frame time the tests step at unless one needs its own: 60 frames a second.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

// A test suite's fixture over a runtime of `RuntimeType`: PlatformRuntime (RuntimeFixture) for
// the game's tests, a bare Runtime (BareRuntimeFixture) for the core's. A suite that steps at
// another frame time passes it to the constructor.
template <class RuntimeType> class BasicRuntimeFixture : public ::testing::Test {
protected:
    explicit BasicRuntimeFixture(double frameSeconds = kFrameSeconds)
        : frameSeconds_(frameSeconds) {}

    // Starts an empty scene `name` at `buildIndex` of the build list; it is `scene` from then.
    Scene* NewScene(const std::string& name, int buildIndex = -1);
    // Reads the project's build list and opens `name` from it (a failure fails the test), without
    // stepping a frame; `scene` is the active scene then, nullptr when none opened.
    Scene* OpenScene(const std::string& name);

    // Steps `count` frames of frameSeconds() each.
    void StepFrames(int count);
    // Steps the whole number of frames that comes nearest to `seconds`.
    void StepSeconds(double seconds);
    // The frames StepSeconds(seconds) steps.
    int FramesIn(double seconds) const;
    double frameSeconds() const { return frameSeconds_; }
    // A key pressed and let go, a frame each, as the window passes a tap on (PlatformRuntime,
    // whose input it is).
    void TapKey(KeyCode key);

    RuntimeType runtime;
    Scene* scene = nullptr;

private:
    double frameSeconds_;
};

using RuntimeFixture = BasicRuntimeFixture<PlatformRuntime>;
using BareRuntimeFixture = BasicRuntimeFixture<Runtime>;

extern template class BasicRuntimeFixture<PlatformRuntime>;
extern template class BasicRuntimeFixture<Runtime>;
