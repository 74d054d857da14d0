// An impact mark goes by itself after its lifetime, not before.
#include "game/combat/Lifetime.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace {

// Steps a scene at 60 frames a second and checks, on both sides of the half second, whether the
// object still exists.
TEST(Lifetime, RemovesItsObjectAfterItsSecondsOfGameTime) {
    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Impacts"));
    GameObject* mark = runtime.activeScene()->CreateGameObject("Splinters");
    mark->AddComponent<Lifetime>()->seconds = 0.5f;
    // The Ref tests false once the object is destroyed, when the plain pointer would dangle.
    const Ref<GameObject> watch = mark;
    for (int i = 0; i < 27; ++i) { // 0.45 s
        runtime.Step(1.0 / 60);
    }
    EXPECT_TRUE(watch) << "still there before its time";
    // In all 33 steps make 0.55 s, so rounding in the summed time cannot decide the result.
    for (int i = 0; i < 6; ++i) {
        runtime.Step(1.0 / 60);
    }
    EXPECT_FALSE(watch) << "gone after 0.5 s";
}

} // namespace
