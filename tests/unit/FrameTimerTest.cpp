// The developer overlay's split of a frame's time lands each part where it was spent.
#include "app/FrameTimer.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Spends a known time in the fixed step and in the update.
class SlowWork : public Behaviour {
    REFLECT_COMPONENT(SlowWork)
public:
    void FixedUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
    void Update() override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
};

REFLECT_BEGIN(SlowWork, Behaviour) {}

class SlowDraw : public FrameHooks {
public:
    void Render() override { std::this_thread::sleep_for(std::chrono::milliseconds(4)); }
};

} // namespace

TEST(FrameTimer, EachPartOfAFrameIsCountedWhereItWasSpent) {
    PlatformRuntime runtime;
    FrameTimer& timer = runtime.Install(std::make_unique<FrameTimer>());
    SlowDraw draw;
    runtime.AddHooks(&timer); // before the drawing, as the window adds them
    runtime.AddHooks(&draw);
    runtime.StartScene(std::make_unique<Scene>("Timed"));
    runtime.activeScene()->CreateGameObject("Worker")->AddComponent<SlowWork>();
    runtime.Step(1.0 / 60); // the worker starts
    runtime.Step(1.0 / 50); // exactly one fixed step of 0.02 s
    timer.Presented();
    const FrameTimer::Split& frame = timer.last();
    EXPECT_GE(frame.fixed, 3.0f);
    EXPECT_GE(frame.update, 5.0f);
    EXPECT_GE(frame.render, 4.0f);
    EXPECT_LT(frame.input, 3.0f) << "the input's share holds none of the work";
    runtime.RemoveHooks(&draw);
    runtime.RemoveHooks(&timer);
}
