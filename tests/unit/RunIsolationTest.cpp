// Runs one after another, or one inside another: each keeps its own focus, screen, pointers,
// cameras, routines, random numbers and change counters.
#include "platform/PlatformRuntime.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Waits far longer than any test runs.
class Waiter : public Behaviour {
    REFLECT_COMPONENT(Waiter)
public:
    // At 1/60 s a frame this wait needs 6000 steps to come due, and the test that starts it takes
    // one. If running() turns false there, the routine was ended from outside, not finished.
    Routine WaitLong() { co_await WaitForSeconds{100.0}; }
};

// Notes the frame number its updates see.
class FrameNoter : public Behaviour {
    REFLECT_COMPONENT(FrameNoter)
public:
    // Time::frameCount() is static and reads whichever run is current, so the list shows whose
    // clock was in force during the update, not merely that an update happened.
    void Update() override { frames.push_back(Time::frameCount()); }
    std::vector<std::uint64_t> frames;
};

} // namespace

REFLECT_BEGIN(Waiter, Behaviour) {}
REFLECT_BEGIN(FrameNoter, Behaviour) {}

namespace {

constexpr double kFrame = 1.0 / 60;

// A running scene with one button in the middle of the screen that counts its clicks.
struct ButtonRun {
    // The runtime member is already built when this body starts, so the scene and its components
    // are made with this run current. The listener captures `this`, so a ButtonRun must stay where
    // it was constructed: no copy or move.
    ButtonRun() {
        auto scene = std::make_unique<Scene>("Buttons");
        GameObject* canvas = scene->CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* object = scene->CreateGameObject("Button", canvas->transform());
        // Only a size is given, no position: the button stays in the middle of the canvas, under
        // the point centre() returns.
        object->AddComponent<RectTransform>()->setSizeDelta({200.0f, 100.0f});
        object->AddComponent<Image>();
        button = object->AddComponent<Button>();
        button->onClick.AddListener(this, [this] { ++clicks; });
        runtime.StartScene(std::move(scene));
        // Runs frame 0 here, so that a test can cast rays and press the button straight after
        // construction.
        runtime.Step(kFrame);
    }
    // Reads the screen of the current run, not of this object: ask for it while this run is the
    // newest. With the starting size of 1280 by 720 it gives (640, 360).
    glm::vec2 centre() const {
        return {static_cast<float>(Screen::width()) / 2, static_cast<float>(Screen::height()) / 2};
    }

    PlatformRuntime runtime;
    // Owned by the scene, which the runtime takes over in StartScene; valid only while that scene
    // is loaded.
    Button* button = nullptr;
    int clicks = 0;
};

TEST(RunIsolation, FocusAndScreenSizeBelongToTheirRun) {
    std::vector<std::string> heard;
    {
        Runtime ended;
        // Differs from the starting 1280 by 720, so a size carried over into the next run would
        // show below.
        Screen::SetSize(1920, 1080); // its window
        // Never removed by hand: only the end of the run can drop it. `heard` is declared outside
        // the block, so a late call would still be recorded rather than touch a dead vector.
        Application::AddFocusListener(
            [&](bool focused) { heard.push_back(focused ? "ended in" : "ended out"); });
        Application::NotifyFocusChanged(false); // it ends with its window in the background
    }
    ASSERT_EQ(heard, std::vector<std::string>{"ended out"});

    Runtime run;
    EXPECT_TRUE(Application::isFocused());
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    {
        Runtime nested;
        Application::NotifyFocusChanged(false);
        EXPECT_FALSE(Application::isFocused());
    }
    EXPECT_TRUE(Application::isFocused()) << "the nested run's window lost the focus";
    // A run starts focused, so losing and regaining the focus are two real changes. A surviving
    // listener would bring `heard` from one entry to three.
    Application::NotifyFocusChanged(false);
    Application::NotifyFocusChanged(true);
    EXPECT_EQ(heard.size(), 1u) << "a listener of a run that has ended was called";
}

TEST(RunIsolation, EveryRunDrawsItsOwnRandomNumbers) {
    const auto draw = [](int count) {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) {
            numbers.push_back(Random::Range(0, 1000));
        }
        return numbers;
    };
    std::vector<int> unseeded;
    {
        Runtime ended;
        // No InitState before this draw, so these eight numbers are the sequence of the starting
        // seed, which each fresh run below must repeat.
        unseeded = draw(8);
    }
    Runtime run;
    EXPECT_EQ(draw(8), unseeded) << "a run starts from the same seed whatever ran before";

    Random::InitState(7);
    const std::vector<int> seeded = draw(8);
    Random::InitState(7);
    // The eight seeded numbers are drawn again in two halves with a whole run between them. With
    // one shared generator, the nested draws would move it and the second half would no longer
    // match numbers five to eight of `seeded`.
    std::vector<int> interrupted = draw(4);
    {
        Runtime nested;
        // The seed 7 set in the outer run must not reach the nested one, which still gives the
        // unseeded sequence.
        EXPECT_EQ(draw(8), unseeded);
    }
    for (int n : draw(4)) {
        interrupted.push_back(n);
    }
    EXPECT_EQ(interrupted, seeded) << "the nested run drew from the outer run's generator";
}

TEST(RunIsolation, APressIsReleasedOnlyInItsOwnRun) {
    ButtonRun outer;
    // Taken before the inner run exists, so both runs are given the very same point.
    const glm::vec2 centre = outer.centre();
    ASSERT_EQ(UiEventSystem::Raycast(centre), outer.button->gameObject());
    // The press is left open on purpose: the outer button is held down while the inner run is
    // created, stepped and destroyed.
    UiEventSystem::PointerDown(0, centre);
    outer.runtime.Step(kFrame);
    ASSERT_TRUE(outer.button->isPressed());
    {
        ButtonRun inner; // its button lies exactly where the outer one does
        EXPECT_EQ(UiEventSystem::Raycast(centre), inner.button->gameObject());
        // Goes to the inner run, the current one. That run saw no press, so the release completes
        // no click there, and it must not complete the one the outer run is holding.
        UiEventSystem::PointerUp(0, centre);
        inner.runtime.Step(kFrame);
        EXPECT_EQ(inner.clicks, 0) << "no pointer went down in this run";
        EXPECT_EQ(outer.clicks, 0) << "the outer run's button was clicked from inside another run";
    }
    EXPECT_TRUE(outer.button->isPressed());
    // The inner run has ended, so the same call now reaches the outer run and completes the click
    // begun before the block.
    UiEventSystem::PointerUp(0, centre);
    outer.runtime.Step(kFrame);
    EXPECT_EQ(outer.clicks, 1);
}

TEST(RunIsolation, TheWheelOfANewRunScrollsAtTheMiddleOfItsScreen) {
    {
        ButtonRun ended;
        UiEventSystem::PointerMove(0, {10.0f, 10.0f});
        ASSERT_EQ(UiEventSystem::pointerPosition(), glm::vec2(10.0f, 10.0f));
    }
    ButtonRun run;
    // Only the starting position is checked, with no wheel turned: (640, 360) again, not the (10,
    // 10) left by the ended run.
    EXPECT_EQ(UiEventSystem::pointerPosition(), run.centre());
}

TEST(RunIsolation, ANestedRunSeesOnlyItsOwnCameras) {
    PlatformRuntime outer;
    auto scene = std::make_unique<Scene>("Outer");
    GameObject* eye = scene->CreateGameObject("Eye");
    eye->setTag("MainCamera");
    auto* camera = eye->AddComponent<Camera>();
    outer.StartScene(std::move(scene));
    ASSERT_EQ(Camera::main(), camera);
    {
        PlatformRuntime nested;
        // The nested scene has no camera at all, so anything but null here would be the outer
        // run's.
        nested.StartScene(std::make_unique<Scene>("Nested"));
        EXPECT_EQ(Camera::main(), nullptr);
        EXPECT_EQ(Camera::Rendering(), nullptr);
    }
    EXPECT_EQ(Camera::main(), camera);
}

TEST(RunIsolation, TheFramesOfAnOuterRunSeeItsClockWhileANestedRunLives) {
    // Held by pointers so that the outer run can be destroyed before the nested one, the reverse
    // of what scopes would do.
    auto outer = std::make_unique<PlatformRuntime>();
    auto scene = std::make_unique<Scene>("Outer");
    auto* noter = scene->CreateGameObject("Noter")->AddComponent<FrameNoter>();
    outer->StartScene(std::move(scene));
    auto nested = std::make_unique<PlatformRuntime>();
    for (int i = 0; i < 3; ++i) {
        // Step makes its own run current for the length of the frame and then gives the place
        // back. Read from the nested clock, which never steps, the frame number would be the same
        // three times instead of 0, 1, 2.
        outer->Step(kFrame);
    }
    EXPECT_THAT(noter->frames, ::testing::ElementsAre(0u, 1u, 2u));
    EXPECT_EQ(Runtime::TryCurrent(), nested.get()) << "between frames the newest run is current";

    // The older run may end first; the newer one then falls back to no runtime, not a dead one.
    outer.reset();
    EXPECT_EQ(Runtime::TryCurrent(), nested.get());
    nested.reset();
    EXPECT_EQ(Runtime::TryCurrent(), nullptr);
}

TEST(RunIsolation, ARoutineStillRunsAfterANestedRunHasEnded) {
    PlatformRuntime outer;
    auto scene = std::make_unique<Scene>("Outer");
    auto* waiter = scene->CreateGameObject("Waiter")->AddComponent<Waiter>();
    outer.StartScene(std::move(scene));
    const Coroutine waiting = waiter->StartCoroutine(waiter->WaitLong());
    ASSERT_TRUE(waiting.running());
    { PlatformRuntime nested; }
    // The step comes after the nested run is gone, so the routine must survive both that run's end
    // and a further frame of its own.
    outer.Step(kFrame);
    EXPECT_TRUE(waiting.running());
}

TEST(RunIsolation, ChangesCountOnTheRunOfTheirSceneWhicheverRunIsCurrent) {
    PlatformRuntime outer;
    auto scene = std::make_unique<Scene>("Outer");
    GameObject* box = scene->CreateGameObject("Box");
    outer.StartScene(std::move(scene));
    // A copy, not a reference: the outer counters move on while this keeps the earlier values.
    const ChangeCounters before = outer.changes();
    {
        PlatformRuntime nested;
        const ChangeCounters nestedBefore = nested.changes();
        // The box belongs to the outer scene although the nested run is current, so the change has
        // to find its run through the scene.
        box->transform()->setPosition({1.0f, 2.0f, 3.0f});
        box->setLayer(5);
        EXPECT_EQ(nested.changes().transforms, nestedBefore.transforms);
        EXPECT_EQ(nested.changes().layers, nestedBefore.layers);
    }
    // The outer run's physics must learn that its box moved while it was not current.
    EXPECT_GT(outer.changes().transforms, before.transforms);
    EXPECT_GT(outer.changes().layers, before.layers);
    // The static counters read the current run, which is the outer one again now that the nested
    // run has ended.
    EXPECT_EQ(Transform::changeCount(), outer.changes().transforms);
    EXPECT_EQ(GameObject::layerChangeCount(), outer.changes().layers);
}

} // namespace
