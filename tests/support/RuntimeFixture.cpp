/*
 * Puts a scene into the fixture's runtime and advances it by a fixed frame time; waits and key
 * taps both go through StepFrames.
 */
#include "RuntimeFixture.h"

#include <cmath>
#include <memory>

template <class RuntimeType>
Scene* BasicRuntimeFixture<RuntimeType>::NewScene(const std::string& name, int buildIndex) {
    runtime.StartScene(std::make_unique<Scene>(name, buildIndex));
    scene = runtime.activeScene();
    return scene;
}

template <class RuntimeType>
Scene* BasicRuntimeFixture<RuntimeType>::OpenScene(const std::string& name) {
    std::string error;
    EXPECT_TRUE(runtime.LoadBuildList(error)) << error;
    EXPECT_TRUE(runtime.OpenScene(SceneRequest::ByName(name), error)) << error;
    scene = runtime.activeScene();
    return scene;
}

template <class RuntimeType> void BasicRuntimeFixture<RuntimeType>::StepFrames(int count) {
    for (int i = 0; i < count; ++i) {
        runtime.Step(frameSeconds_);
    }
}

template <class RuntimeType> void BasicRuntimeFixture<RuntimeType>::StepSeconds(double seconds) {
    StepFrames(FramesIn(seconds));
}

template <class RuntimeType> int BasicRuntimeFixture<RuntimeType>::FramesIn(double seconds) const {
    // Rounds to the nearest frame, since truncation would lose one when the quotient falls just
    // short: 5.9999 gives 6.
    return static_cast<int>(std::lround(seconds / frameSeconds_));
}

template <class RuntimeType> void BasicRuntimeFixture<RuntimeType>::TapKey(KeyCode key) {
    // Press and release each get a frame of their own, so a tap advances the runtime by two.
    for (const InputEvent::Kind kind : {InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}) {
        InputEvent event{};
        event.kind = kind;
        event.key = key;
        runtime.template Get<InputState>().QueueEvent(event);
        StepFrames(1);
    }
}

// The template bodies are in this source, so other files can link only against these
// instantiations.
template class BasicRuntimeFixture<PlatformRuntime>;
template class BasicRuntimeFixture<Runtime>;
