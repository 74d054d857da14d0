// Routines and delayed calls by name: when they run, what holds them, what ends them.
#include "TestComponents.h"
#include "platform/PlatformRuntime.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>

using ::testing::ElementsAre;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

// Runs `body` here, or in a sanitizer build on a thread with a 1 GiB stack (only the pages it
// touches are ever committed), waiting for it to end.
void RunWithStackForChains(const std::function<void()>& body) {
    if (!kSanitizerBuild) {
        body();
        return;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 30);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Each routine writes the frame at which each of its steps ran.
class Stepper : public Behaviour {
    REFLECT_COMPONENT(Stepper)
public:
    std::vector<std::string> log;

    void Note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(Time::frameCount()));
    }

    Routine Scaled(double seconds) {
        Note("begin");
        co_await WaitForSeconds{seconds};
        Note("end");
    }
    Routine Real(double seconds) {
        Note("begin");
        co_await WaitForSecondsRealtime{seconds};
        Note("end");
    }
    Routine Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Note("frame");
            co_await NextFrame{};
        }
        Note("done");
    }
    Routine Inner(std::string tag) {
        Note(tag + ".in");
        co_await NextFrame{};
        Note(tag + ".out");
    }
    Routine Outer() {
        Note("outer.begin");
        co_await Inner("a");
        co_await Inner("b");
        Note("outer.end");
    }
    Routine UntilFlag() {
        co_await WaitUntil{[this] { return flag; }};
        Note("flag");
    }
    Routine StopsItself() {
        Note("before");
        co_await NextFrame{};
        StopCoroutine(self); // takes effect at the next wait, never in mid-step
        Note("after-stop");
        co_await NextFrame{};
        Note("never");
    }
    // Deep chains of awaits must not grow the stack without bound.
    Routine Chain(int depth) {
        if (depth > 0) {
            co_await Chain(depth - 1);
        }
    }

    void Tick() { Note("tick"); }

    bool flag = false;
    Coroutine self;
};

} // namespace

REFLECT_BEGIN(Stepper, Behaviour) {
    t.Method("Tick", &Stepper::Tick);
}

namespace {

constexpr double kFrame = 1.0 / 60;

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        auto scene = std::make_unique<Scene>("Test");
        object = scene->CreateGameObject("Host");
        stepper = object->AddComponent<Stepper>();
        runtime.StartScene(std::move(scene));
        runtime.Step(kFrame); // frame 0
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            runtime.Step(kFrame);
        }
    }

    PlatformRuntime runtime;
    GameObject* object = nullptr;
    Stepper* stepper = nullptr;
};

TEST_F(Routines, FirstStepRunsAtOnceAndScaledWaitEndsOnTime) {
    // Between frames 0 and 1: the clock still reads time 0, the next frame is 1.
    stepper->StartCoroutine(stepper->Scaled(0.5));
    EXPECT_THAT(stepper->log, ElementsAre("begin@1"));
    Run(40);
    EXPECT_THAT(stepper->log, ElementsAre("begin@1", "end@30")); // time 30/60
}

TEST_F(Routines, TimeScaleZeroHoldsScaledWaitsButNotRealTimeOnes) {
    stepper->StartCoroutine(stepper->Scaled(0.1));
    stepper->StartCoroutine(stepper->Real(0.1));
    Time::setTimeScale(0.0f);
    Run(30);
    EXPECT_THAT(stepper->log, ElementsAre("begin@1", "begin@1", "end@6"));
    Time::setTimeScale(1.0f);
    Run(10);
    EXPECT_EQ(stepper->log.size(), 4u);
    EXPECT_EQ(stepper->log.back(), "end@36"); // six frames of scaled time from frame 31
}

TEST_F(Routines, NestedRoutinesRunInsideTheirCaller) {
    stepper->StartCoroutine(stepper->Outer());
    Run(4);
    EXPECT_THAT(stepper->log, ElementsAre("outer.begin@1", "a.in@1", "a.out@1", "b.in@1", "b.out@2",
                                          "outer.end@2"));
}

TEST_F(Routines, WaitUntilIsCheckedFromTheNextFrameOn) {
    stepper->StartCoroutine(stepper->UntilFlag());
    Run(3);
    EXPECT_TRUE(stepper->log.empty());
    stepper->flag = true;
    Run(1);
    EXPECT_THAT(stepper->log, ElementsAre("flag@4"));
}

TEST_F(Routines, DeactivationEndsRoutinesForGoodButDisablingDoesNot) {
    stepper->StartCoroutine(stepper->Frames(100));
    stepper->setEnabled(false);
    Run(2);
    EXPECT_EQ(stepper->log.size(), 3u); // still running while only the component is off
    stepper->setEnabled(true);

    object->SetActive(false);
    object->SetActive(true);
    Run(5);
    EXPECT_EQ(stepper->log.size(), 3u); // stopped, and reactivation does not bring it back
    EXPECT_EQ(runtime.scheduler().RunningCount(), 0u);
}

TEST_F(Routines, StartOnAnInactiveObjectRunsNothing) {
    object->SetActive(false);
    const Coroutine handle = stepper->StartCoroutine(stepper->Frames(3));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(stepper->log.empty());
}

TEST_F(Routines, StoppedRoutinesNeverRunAnotherLine) {
    const Coroutine handle = stepper->StartCoroutine(stepper->Frames(10));
    EXPECT_TRUE(handle.running());
    Run(1);
    stepper->StopCoroutine(handle);
    EXPECT_FALSE(handle.running());
    Run(3);
    EXPECT_THAT(stepper->log, ElementsAre("frame@1", "frame@1"));

    stepper->log.clear();
    stepper->self = stepper->StartCoroutine(stepper->StopsItself());
    Run(3);
    EXPECT_THAT(stepper->log, ElementsAre("before@5", "after-stop@5"));

    stepper->log.clear();
    stepper->StartCoroutine(stepper->Frames(10));
    stepper->StartCoroutine(stepper->Frames(10));
    stepper->StopAllCoroutines();
    Run(2);
    EXPECT_THAT(stepper->log, ElementsAre("frame@8", "frame@8"));
}

TEST_F(Routines, DeepAwaitChainsFinish) {
    // Symmetric transfer keeps the chain on a bounded stack in ordinary builds. A sanitizer
    // build makes no tail calls, so there the same chain runs on a stack big enough for it.
    RunWithStackForChains([&] { stepper->StartCoroutine(stepper->Chain(100000)); });
    EXPECT_EQ(runtime.scheduler().RunningCount(), 0u);
}

TEST_F(Routines, DelayedCallsByNameRunOnScaledTimeAndCanBeCancelled) {
    stepper->Invoke("Tick", 0.1f);
    EXPECT_TRUE(stepper->IsInvoking("Tick"));
    Run(6);
    EXPECT_THAT(stepper->log, ElementsAre("tick@6"));
    EXPECT_FALSE(stepper->IsInvoking("Tick"));

    stepper->log.clear();
    stepper->Invoke("Tick", 0.1f);
    Time::setTimeScale(0.0f);
    Run(20);
    EXPECT_TRUE(stepper->log.empty());
    stepper->CancelInvoke("Tick");
    Time::setTimeScale(1.0f);
    Run(20);
    EXPECT_TRUE(stepper->log.empty());

    stepper->InvokeRepeating("Tick", 0.0f, 0.5f);
    Run(61);
    EXPECT_EQ(stepper->log.size(), 3u); // at once (next frame), then 0.5 s and 1 s later
    stepper->CancelInvoke();
    Run(60);
    EXPECT_EQ(stepper->log.size(), 3u);
}

TEST_F(Routines, DelayedCallOfAnUnknownMethodIsAnError) {
    stepper->Invoke("NoSuchMethod", 0.0f);
    EXPECT_FALSE(stepper->IsInvoking("NoSuchMethod"));
    EXPECT_TRUE(Debug::CaptureContains("NoSuchMethod"));
}

} // namespace
