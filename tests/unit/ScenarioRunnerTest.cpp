// Scenario scripts against a running game: addresses, writes, calls, expectations, failures.
#include "CheckpointProcess.h"
#include "TestComponents.h"
#include "platform/PlatformRuntime.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenario/ScenarioRunner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Takes an object: a call passes it by its address.
class Chooser : public Behaviour {
    REFLECT_COMPONENT(Chooser)
public:
    void Pick(GameObject* object) { picked = object; }
    GameObject* picked = nullptr;
};

} // namespace

// Only Pick is registered, which lets a script line name it as Chooser.Pick. The test reads the
// picked field directly, so that needs no entry.
REFLECT_BEGIN(Chooser, Behaviour) {
    t.Method("Pick", &Chooser::Pick);
}

namespace {

constexpr double kFrame = 1.0 / 60;

// Plays script text against one small running scene and hands back the failure as a string. The
// scene and its values live as long as the test, so a second Play in the same test starts from
// what the first one left behind.
class ScenarioRun : public ::testing::Test {
protected:
    // The preferences are kept in memory and put in use before the scene starts, so no test reads
    // or leaves a file.
    void SetUp() override {
        store = PreferenceStore::Open(":memory:");
        PlayerPrefs::Use(store.get());
        auto scene = std::make_unique<Scene>("Fixture");
        GameObject* boss = scene->CreateGameObject("Boss"); // first: @Recorder finds it
        GameObject* canvas = scene->CreateGameObject("Canvas");
        GameObject* first = scene->CreateGameObject("First", canvas->transform());
        GameObject* second = scene->CreateGameObject("Second", canvas->transform());
        second->transform()->setLocalPosition({3, 0, 0});
        // Boss refers to the others in three ways, one for each kind of address a script can walk:
        // an object (target), a list of components (points) and a single component (partner).
        // Second has a Recorder too, so a bare @Recorder has two candidates. Its x of 3 is the
        // number by which the tests recognise it.
        auto* recorder = boss->AddComponent<Recorder>();
        recorder->target = canvas;
        recorder->points = {first->transform(), second->transform()};
        recorder->partner = second->AddComponent<Recorder>();
        runtime.StartScene(std::move(scene));
    }
    // PlayerPrefs was given a plain pointer, so it is cleared while the store it points to still
    // exists.
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    // Runs the script through its last frame; returns the failure ("" when it passed).
    // `atFrame` runs before each frame, for changes a script cannot make.
    std::string Play(const std::string& text, ScenarioRunner::PictureTaker takePicture = {},
                     const std::function<void(std::uint64_t)>& atFrame = {}) {
        // A script that cannot be parsed throws out of Play here, before the runner is hooked in;
        // the returned string covers failures while running.
        ScenarioRunner runner(ScenarioScript::Parse(text), kFrame, std::move(takePicture));
        runtime.AddHooks(&runner);
        // The last frame is included, so a script whose lines are all at frame 0 still gets one
        // step. A failure ends the loop early, and the lines after it are not judged.
        for (std::uint64_t f = 0; f <= runner.lastFrame() && !runner.failed(); ++f) {
            if (atFrame) {
                atFrame(f);
            }
            runtime.Step(kFrame);
        }
        // The runner is a local object, so the runtime has to forget it before this method
        // returns.
        runtime.RemoveHooks(&runner);
        return runner.failure();
    }

    // Inside this fixture the name hides the Canvas component type. The object is looked up at
    // each call, so the runtime must have an active scene.
    Transform* Canvas() const { return runtime.activeScene()->FindByPath("Canvas")->transform(); }

    std::unique_ptr<PreferenceStore> store;
    PlatformRuntime runtime;
};

// List and child indexes count from zero, so points[1] and /#1 both lead to Second, whose x is 3.
// A reference to a component, such as partner, stands for the object that carries it, and a path
// may go on after a reference, as in @Recorder.target/Second.
TEST_F(ScenarioRun, AddressesWalkFieldsListsAndChildren) {
    EXPECT_EQ(Play(R"(
at 0s expect field @Recorder.points[1] Transform.localPosition.x 3
at 0s expect field @Recorder.target/#1 Transform.localPosition 3 0 0
at 0s expect field @Recorder.target/Second Recorder.speed 2
at 0s expect field @Recorder.partner Transform.localPosition.x 3
at 0s expect active Canvas/#0 true
at 0s expect field Boss Recorder.secret 7
)"),
              "");
}

// In each frame the write or call comes before the expectation that reads it, so passing shows
// that both happen within the same frame. Moving Second to y 2 gives the world position 3 2 0
// because its parent stands at the origin. The nopref line asks for "balance" after "Balance" was
// written: keys differ by case.
TEST_F(ScenarioRun, WritesAndCallsApplyAtTheStartOfTheirFrame) {
    EXPECT_EQ(Play(R"(
at f2 set  Boss Recorder.speed 9.5
at f2 expect field Boss Recorder.speed 9.5
at f3 call Boss Recorder.Ping
at f3 call Boss Recorder.Shout "héllo 🟡"
at f3 expect field Boss Recorder.pings 1
at f4 set  Canvas/Second Transform.localPosition.y 2
at f4 expect field Canvas/Second Transform.position 3 2 0
at f5 set  Boss Recorder.enabled false
at f5 expect field Boss Recorder.enabled false
at f6 set  pref Balance int 120
at f6 expect pref Balance 120
at f6 expect nopref balance
at f6 expect scene Fixture
)"),
              "");
    // The journal is written by the called method itself, so this shows that the quoted argument
    // arrived with its accents, emoji and blank intact.
    EXPECT_NE(
        std::find(Recorder::Journal().begin(), Recorder::Journal().end(), "Boss.Shout:héllo 🟡"),
        Recorder::Journal().end());
}

TEST_F(ScenarioRun, ACallPassesAnObjectByItsAddress) {
    // Added once the scene is already running, so the script has to find the component as the
    // object is now.
    auto* chooser = runtime.activeScene()->FindByPath("Boss")->AddComponent<Chooser>();
    EXPECT_EQ(Play("at 0s call Boss Chooser.Pick @Recorder.target/Second"), "");
    EXPECT_EQ(chooser->picked, runtime.activeScene()->FindByPath("Canvas/Second"));
    // Each run goes on from the frame the one before ended at: the messages are compared from
    // the line on.
    const struct {
        const char* line;
        const char* message;
    } refused[] = {
        {"at 0s call Boss Chooser.Pick Canvas/Third",
         "address 'Canvas/Third' does not resolve: no object 'Canvas/Third'"},
        {"at 0s call Boss Chooser.Pick \"Canvas\"",
         "the argument does not fit Chooser.Pick: method 'Pick' takes another argument, found "
         "\"Canvas\"; it takes an object"},
        {"at 0s call Boss Recorder.Ping 3",
         "the argument does not fit Recorder.Ping: method 'Ping' takes no argument, found 3"},
    };
    // A bare word is read as an address and a quoted one as text. So Canvas/Third fails because
    // nothing has that path, while "Canvas" fails because a string is no object, even though an
    // object of that name exists.
    for (const auto& r : refused) {
        const std::string failure = Play(r.line);
        const std::string tail = std::string(": ") + r.line + ": " + r.message;
        EXPECT_TRUE(failure.ends_with(tail)) << failure;
    }
}

TEST_F(ScenarioRun, AFailureSaysLineFrameExpectedAndFound) {
    const std::string failure = Play("# a comment\n"
                                     "at 0s expect field Boss Recorder.speed 2\n"
                                     "at 0.5s expect field Boss Recorder.speed 3\n"
                                     "at 1s expect field Boss Recorder.speed 4\n");
    EXPECT_EQ(failure, "line 3, frame 30: at 0.5s expect field Boss Recorder.speed 3: "
                       "expected 3, found 2");
}

TEST_F(ScenarioRun, UnresolvedAddressesAndWrongValuesFail) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each line is a script of its own that has to fail, and the message is a part of the failure
    // it must give. The number cases sit just past a limit: -2147483649 is one below the smallest
    // 32-bit int, and 1e39 is above the largest float, about 3.4e38.
    const Case cases[] = {
        {"at 0s expect active Canvas/Third true", "no object 'Canvas/Third'"},
        {"at 0s expect active @Nope true", "unknown component type 'Nope'"},
        {"at 0s expect active @Recorder.points[5] true", "index 5 is outside the list of 2"},
        {"at 0s expect active @Recorder.speed true", "field 'speed' is not a reference"},
        {"at 0s set Boss Recorder.speed \"fast\"", "a float field cannot take \"fast\""},
        {"at 0s call Boss Recorder.Dance", "Recorder has no method 'Dance'"},
        {"at 0s call Boss Recorder.Shout", "the argument does not fit Recorder.Shout"},
        {"at 0s expect text Boss \"x\"", "'Boss' has no component with a field 'text'"},
        {"at 0s expect pref Balance 5", "found no key \"Balance\""},
        {"at 0s expect scene Level1", "expected scene Level1, found 'Fixture'"},
        {"at 0s expect log \"never said\"", "expected a log line containing \"never said\""},
        {"at 0s key down Banana", "unknown key 'Banana'"},
        // Numbers beyond the field's range are refused, never wrapped.
        {"at 0s set Boss Recorder.pings 99999999999999999999",
         "value 99999999999999999999 is out of the 32-bit range"},
        {"at 0s set Boss Recorder.pings -2147483649",
         "value -2147483649 is out of the 32-bit range"},
        {"at 0s set Boss Recorder.pings 2.5", "an int field cannot take 2.5"},
        {"at 0s set Boss Recorder.speed 1e39", "value 1e39 is out of float range"},
        {"at 0s set Canvas/Second Transform.localPosition 1 1e39 0", "out of float range"},
        {"at 0s set Canvas/Second Transform.localPosition.y 1e39", "out of float range"},
        {"at 0s expect field Boss Recorder.nope 1", "Recorder has no field 'nope'"},
        {"at 0s set Canvas/Second Transform.localPosition.w 1",
         "field 'localPosition': a vector3 has no member 'w'"},
        {"at 0s set Canvas/Second Transform.localPosition.y true",
         "a vector3 member takes one number, found true"},
        {"at 0s expect field Boss Recorder.points 1",
         "field 'points': a list of component field cannot be read or written by a script"},
        {"at 0s lookat Boss //Nowhere", "address '//Nowhere': no object is called 'Nowhere'"},
        {"at 0s place Boss Canvas//Nowhere",
         "address 'Canvas//Nowhere': no descendant is called 'Nowhere'"},
        {"at 0s screenshot shot.png", "this run cannot take pictures"},
    };
    // The runs share one runtime, so the frame named at the start of a failure moves on from case
    // to case. That is why the message is searched for and not compared whole.
    for (const Case& c : cases) {
        const std::string failure = Play(c.line);
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.line << "\n  gave: " << failure;
    }
}

TEST_F(ScenarioRun, NumbersAtTheEdgesOfTheirRangeArriveWhole) {
    // Each value is written and read back in one frame. The limits of int and float must pass
    // unchanged, and 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it
    // survives only if int preferences do not pass through a float on the way.
    EXPECT_EQ(Play(R"(
at 0s set  Boss Recorder.pings 2147483647
at 0s expect field Boss Recorder.pings 2147483647
at f1 set  Boss Recorder.pings -2147483648
at f1 expect field Boss Recorder.pings -2147483648
at f2 set  Boss Recorder.speed 3.4028235e38
at f2 expect field Boss Recorder.speed 3.4028235e38
at f3 set  pref Big int 16777217
at f3 expect pref Big 16777217
at f3 set  pref Top float 3.4028235e38
at f3 expect pref Top 3.4028235e38
)"),
              "");
    // Reads the value without the script's own comparison, so an error made alike in writing and
    // in expecting would still show.
    EXPECT_EQ(PlayerPrefs::GetInt("Big"), 16777217);
}

TEST_F(ScenarioRun, AnIntPrefComparesAsAnInt) {
    // An int that a float cannot hold is told apart from its neighbour, and shown as it is.
    EXPECT_EQ(Play("at 0s set pref Big int 16777217\nat 0s expect pref Big 16777216\n"),
              "line 2, frame 0: at 0s expect pref Big 16777216: expected 16777216, found 16777217");
}

TEST_F(ScenarioRun, ToleranceWidensANumberComparison) {
    // The speed is 2, so 2.1 is off by 0.1, twice what ~0.05 allows. The failure repeats the
    // tolerance next to the expected value.
    EXPECT_EQ(Play("at 0s expect field Boss Recorder.speed 2.1 ~0.05"),
              "line 1, frame 0: at 0s expect field Boss Recorder.speed 2.1 ~0.05: "
              "expected 2.1 ~0.05, found 2");
    // Here 2.04 is off by 0.04 and passes. For a vector the tolerance applies to each member: 3.05
    // 0 -0.05 against 3 0 0 is off by at most 0.05, within ~0.1.
    EXPECT_EQ(Play(R"(
at 0s expect field Boss Recorder.speed 2.04 ~0.05
at 0s expect field Boss Recorder.pings 1 ~1
at 0s expect field Canvas/Second Transform.position 3.05 0 -0.05 ~0.1
at 0s expect field Canvas/Second Transform.position.x 2.95 ~0.1
)"),
              "");
    // Without a tolerance of its own a difference of 0.001 is already too much, being ten times
    // the default.
    EXPECT_NE(Play("at 0s expect field Boss Recorder.speed 2.001").find("expected 2.001, found 2"),
              std::string::npos)
        << "the default tolerance stays 1e-4";
}

TEST_F(ScenarioRun, AWindowPassesAtTheFirstFrameWhereItHolds) {
    // The value holds from frame 30 to 39 only; the window passes at 30 and is not asked again.
    // The lines inside the window's span still run at their own frames.
    EXPECT_EQ(Play(R"(
at 0s..1s expect field Boss Recorder.speed 3
at f10    set  Boss Recorder.pings 4
at f10    expect field Boss Recorder.pings 4
at f30    set  Boss Recorder.speed 3
at f40    set  Boss Recorder.speed 5
at f50    expect field Boss Recorder.speed 5
)"),
              "");
}

TEST_F(ScenarioRun, AWindowThatNeverHoldsFailsAtItsEndWithWhatItFoundLast) {
    // The speed becomes 4 at frame 10 and the window closes at frame 30, so the failure must name
    // 4, the value seen last, and not the 2 it met at frame 0. The line at 2s would hold but is
    // not reached.
    EXPECT_EQ(Play("at f10 set Boss Recorder.speed 4\n"
                   "at 0s..0.5s expect field Boss Recorder.speed 3\n"
                   "at 2s expect field Boss Recorder.speed 4\n"),
              "line 2, frame 30: at 0s..0.5s expect field Boss Recorder.speed 3: expected 3, "
              "found 4 (never held in frames 0..30)");
}

TEST_F(ScenarioRun, InsideAWindowAnAddressThatDoesNotResolveYetIsNotHolding) {
    const std::string script = "at 0s..1s expect active Canvas//Late true\n"
                               "at 0s..1s expect active //Late true\n";
    // Builds the function that Play calls before each frame; it creates the object at one chosen
    // frame. The inner lambda keeps its own copy of `when`, because it is used after the outer
    // call has returned.
    const auto lateAt = [this](std::uint64_t when) {
        return [this, when](std::uint64_t frame) {
            if (frame == when) {
                runtime.activeScene()->CreateGameObject("Late", Canvas());
            }
        };
    };
    // Late appears at frame 20 of a window that runs to frame 60. Until then both addresses lead
    // nowhere, which counts as not holding yet and does not end the run.
    EXPECT_EQ(Play(script, {}, lateAt(20)), "");
    // Outside a window the same line fails at once.
    EXPECT_NE(Play("at 0s expect active //Never true").find("no object is called 'Never'"),
              std::string::npos);
}

TEST_F(ScenarioRun, InsideAWindowALastingFaultFailsAtOnce) {
    // Waiting cannot give a type a field it does not have, so the failure comes at the window's
    // first frame, 0 here and 5 below, and lacks the "never held" ending.
    EXPECT_EQ(Play("at 0s..1s expect field Boss Recorder.nope 1\n"),
              "line 1, frame 0: at 0s..1s expect field Boss Recorder.nope 1: "
              "Recorder has no field 'nope'");
    EXPECT_EQ(Play("at f5..1s expect active @Nope true\n"),
              "line 1, frame 5: at f5..1s expect active @Nope true: unknown component type 'Nope'");
}

TEST_F(ScenarioRun, ANeverResolvedAddressInAWindowSaysSoAtTheEnd) {
    // A window may mix seconds and frames. The reason given is the one from its last frame,
    // followed by the span that was tried.
    EXPECT_EQ(Play("at 0s..f5 expect active Canvas//Late true\n"),
              "line 1, frame 5: at 0s..f5 expect active Canvas//Late true: address "
              "'Canvas//Late': no descendant is called 'Late' (never held in frames 0..5)");
}

TEST_F(ScenarioRun, DescendantsAreFoundDepthFirstAndRootsInLoadOrder) {
    // Load order: Second's Mark first; depth first from Canvas: First's (inactive) Mark first.
    Scene& scene = *runtime.activeScene();
    // Second's Mark is made first on purpose: load order and depth-first order then disagree, and
    // each kind of search has a different right answer.
    GameObject* secondMark =
        scene.CreateGameObject("Mark", scene.FindByPath("Canvas/Second")->transform());
    GameObject* deep =
        scene.CreateGameObject("Deep", scene.FindByPath("Canvas/First")->transform());
    GameObject* firstMark = scene.CreateGameObject("Mark", deep->transform());
    // The active flag and the position tell the two Marks apart: false means First's, and true or
    // 3 1 0 means Second's. It also shows that the search does not pass over inactive objects.
    firstMark->SetActive(false);
    secondMark->transform()->setLocalPosition({0, 1, 0});
    EXPECT_EQ(Play(R"(
at 0s expect active Canvas//Mark false
at 0s expect active //Mark true
at 0s expect field  //Mark Transform.position 3 1 0
at 0s expect active Canvas/Second//Mark true
at 0s expect active @Recorder.target//Deep/#0 false
at 0s expect active //Canvas//Deep//Mark false
)"),
              "");
}

TEST_F(ScenarioRun, PlaceAndLookAtAimInTheTargetsTurnedAxes) {
    // Second is turned a quarter to the right and doubled: its forward is world +x, and the
    // offset is not scaled.
    EXPECT_EQ(Play(R"(
at 0s set    Canvas/Second Transform.localEulerAngles 0 90 0
at 0s set    Canvas/Second Transform.localScale 2 2 2
at f1 place  Boss Canvas/Second 0 0 2
at f1 expect field Boss Transform.position 5 0 0
at f2 place  Boss Canvas/Second
at f2 expect field Boss Transform.position 3 0 0
at f3 place  Boss Canvas/Second 0 0 -2
at f4 lookat Boss Canvas/Second
at f4 expect field Boss Transform.eulerAngles 0 90 0 ~0.001
at f4 expect field Boss Transform.position 1 0 0
at f5 lookat Boss Canvas/Second 0 2 0
at f5 expect field Boss Transform.eulerAngles 315 90 0 ~0.001
)"),
              "");
    // Looking up keeps world up: no roll, the object's up still leans to world up.
    const Transform* boss = runtime.activeScene()->FindByPath("Boss")->transform();
    // A pitch of 45 degrees leaves up.y at about 0.71. A roll would show as a right axis that is
    // no longer level.
    EXPECT_GT(boss->up().y, 0.0f);
    EXPECT_NEAR(boss->right().y, 0.0f, 1e-5f);
}

TEST_F(ScenarioRun, TimeScaleIsSetAndExpected) {
    EXPECT_EQ(Play(R"(
at 0s  expect timescale 1
at f1  set    timescale 0.25
at f1  expect timescale 0.25
at f2  set    timescale 0
at f2  expect timescale 0
)"),
              "");
    // The first script left the scale at 0 and this one finds it there. The line still runs, so
    // the runner goes by frames stepped and not by scaled time.
    EXPECT_NE(Play("at 0s expect timescale 2").find(": expected time scale 2, found 0"),
              std::string::npos);
}

TEST_F(ScenarioRun, ScreenshotsGoToThePictureTakerAtTheEndOfTheirFrame) {
    std::vector<std::pair<std::string, std::uint64_t>> taken;
    // Notes the frame count at the moment of the call, so the list shows when each picture was
    // asked for as well as which.
    const ScenarioRunner::PictureTaker take = [&](const std::string& path, std::string&) {
        taken.emplace_back(path, Time::frameCount());
        return true;
    };
    // The lines are out of time order in the script, yet the picture of frame 3 has to come first.
    // The quotes allow a blank in the path.
    EXPECT_EQ(Play("at f5 screenshot late.png\nat f3 screenshot \"shots/a b.png\"\n", take), "");
    EXPECT_EQ(taken, (std::vector<std::pair<std::string, std::uint64_t>>{{"shots/a b.png", 3},
                                                                         {"late.png", 5}}));
    EXPECT_TRUE(Debug::CaptureContains("Screenshot of frame 3 written to shots/a b.png"));

    // This runner is not hooked to the runtime; it is only asked what its script will need. Frame
    // 60 is the click's frame (1 s), so a line being due is not enough to need a picture.
    ScenarioRunner runner(ScenarioScript::Parse("at f3 screenshot a.png\nat 1s click Boss\n"),
                          kFrame);
    EXPECT_TRUE(runner.takesPictures());
    EXPECT_TRUE(runner.needsPicture(3));
    EXPECT_FALSE(runner.needsPicture(2));
    EXPECT_FALSE(runner.needsPicture(60));
    EXPECT_FALSE(ScenarioRunner(ScenarioScript::Parse("at 1s click Boss"), kFrame).takesPictures());

    // A taker that returns false fails the run, and the text it puts in `error` becomes the reason
    // after the script line.
    const ScenarioRunner::PictureTaker refuse = [](const std::string&, std::string& error) {
        error = "the disk is full";
        return false;
    };
    EXPECT_NE(
        Play("at f2 screenshot a.png", refuse).find(": at f2 screenshot a.png: the disk is full"),
        std::string::npos);
}

TEST_F(ScenarioRun, TimesBeyondReachAndBackwardWindowsAreRefusedBeforeTheRun) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        // About 1e23 s: no frame count reaches it, so it must not wrap to frame 0.
        {"at 0s click Boss\nat 100000000000000000000000s expect scene Nowhere",
         "line 2: the time lies beyond the frames a run can count"},
        {"at 0s..100000000000000000000000s expect scene Fixture",
         "line 1: the time lies beyond the frames a run can count"},
        {"at 2s..1s expect scene Fixture",
         "line 1: the window ends at frame 60, before it starts at frame 120"},
        {"at f10..0.1s expect scene Fixture",
         "line 1: the window ends at frame 6, before it starts at frame 10"},
    };
    for (const Case& c : cases) {
        try {
            // No frame is stepped here, so the exception must come from parsing the script or
            // building the runner. Reaching the next line means the script was taken.
            ScenarioRunner runner(ScenarioScript::Parse(c.script), kFrame);
            ADD_FAILURE() << c.script << " was accepted";
        } catch (const ScenarioParseError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(ScenarioRun, SecondsMapToTheFirstFrameAtOrAfterThem) {
    // The fields are whether the time is given in frames, then the frame, then the seconds.
    // Seconds are rounded up: 0.01 s is 0.6 of a frame and gives 1. A whole result must stay
    // whole, so 6 s in steps of 0.02 s is 300 and not 301.
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 1.0}, kFrame), 60u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 2.5}, kFrame), 150u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 0.01}, kFrame), 1u);
    EXPECT_EQ(ScenarioRunner::FrameOf({true, 120, 0.0}, kFrame), 120u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 6.0}, 0.02), 300u);
    // Up to the last frame a count can hold, and no further.
    EXPECT_EQ(ScenarioRunner::FrameOf({true, LONG_MAX, 0.0}, kFrame), 9223372036854775807u);
    // 1.5e17 s times 60 is 9e18, still below 2^63 - 1, about 9.22e18. 1.6e17 s would be 9.6e18 and
    // gives no frame. A tiny frame length has the same effect as a huge time: 1 s in steps of
    // 1e-300 s is 1e300 frames.
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 1.5e17}, kFrame), 9000000000000000000u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 1.6e17}, kFrame), std::nullopt);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 1e23}, kFrame), std::nullopt);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 1.0}, 1e-300), std::nullopt);
}

// The executable itself: exit statuses, the message on stderr, and repeatable dumps.
// A player-only script's clicks and drags against a small UI, fresh for each script: buttons in
// a row across the middle of a 1920 x 1080 screen, a card over the middle one, a touch stick.
class PlayerHud {
public:
    PlayerHud() {
        Screen::SetSize(1920, 1080);
        auto scene = std::make_unique<Scene>("Hud");
        // Kept as a plain pointer for the helpers below, because the scene itself is handed over
        // to the runtime at the end of the constructor.
        scene_ = scene.get();
        canvas_ = scene->CreateGameObject("Canvas");
        canvas_->AddComponent<Canvas>();
        canvas_->AddComponent<RectTransform>();
        AddButton("Go", {-600, 0});
        AddButton("Behind", {0, 0});
        AddButton("Hidden", {600, 0})->SetActive(false);
        // Offsets count from the middle of the screen, so this button's middle is at 960 + 1500 =
        // 2460, beyond the width of 1920. The failure expected below names that point.
        AddButton("Away", {1500, 0});
        // Made after the buttons, so it lies over them. It reaches from x 760 to 1160 and hides
        // Behind, while Go, from 260 to 460, stays clear.
        Place("Card", {0, 0}, {400, 400})->AddComponent<Image>();
        GameObject* stick = Place("Stick", {-600, -400}, {200, 200});
        stick->AddComponent<Image>();
        stick->AddComponent<VirtualJoystick>();
        runtime_.StartScene(std::move(scene));
    }
    // The screen size is shared by the whole process, so it is put back for the tests that come
    // after.
    ~PlayerHud() { Screen::SetSize(1280, 720); }
    // The click listeners hold this object's address, so a copy would have buttons that report to
    // the first one. Declaring these also rules out moving.
    PlayerHud(const PlayerHud&) = delete;
    PlayerHud& operator=(const PlayerHud&) = delete;

    // Runs the script, the window asking to hold the mouse from frame `holdFrom` on; returns
    // the failure ("" when it passed).
    std::string Play(const std::string& text, std::uint64_t holdFrom = UINT64_MAX) {
        ScenarioRunner runner(ScenarioScript::Parse(text), kFrame);
        runtime_.AddHooks(&runner);
        for (std::uint64_t f = 0; f <= runner.lastFrame() && !runner.failed(); ++f) {
            // Asked again before each step, so the runner meets the right state in frame f itself.
            // With the default of UINT64_MAX the condition stays false for the whole run.
            runtime_.Get<InputState>().RequestMouseCapture(f >= holdFrom);
            runtime_.Step(kFrame);
        }
        runtime_.RemoveHooks(&runner);
        return runner.failure();
    }

    std::vector<std::string> clicked;

private:
    GameObject* AddButton(const std::string& name, glm::vec2 at) {
        GameObject* object = Place(name, at, {200, 100});
        object->AddComponent<Image>();
        // The lambda copies the name, because the parameter is a reference that may be gone by the
        // time a click comes.
        object->AddComponent<::Button>()->onClick.AddListener(
            this, [this, name] { clicked.push_back(name); });
        return object;
    }
    GameObject* Place(const std::string& name, glm::vec2 at, glm::vec2 size) {
        GameObject* object = scene_->CreateGameObject(name, canvas_->transform());
        auto* rect = object->AddComponent<RectTransform>();
        // With both anchors at the parent's middle the rectangle does not stretch, so the size
        // delta is its size and the position is an offset from that middle.
        rect->setAnchorMin({0.5f, 0.5f});
        rect->setAnchorMax({0.5f, 0.5f});
        rect->setSizeDelta(size);
        rect->setAnchoredPosition(at);
        return object;
    }

    PlatformRuntime runtime_;
    Scene* scene_ = nullptr;
    GameObject* canvas_ = nullptr;
};

TEST(PlayerRun, ClicksAndDragsActOnlyOnWhatAPointerReaches) {
    struct Case {
        std::string line;
        std::string failure; // "" when it acts
        std::uint64_t holdFrom = UINT64_MAX;
    };
    const std::string reach = "a pointer cannot reach ";
    const std::vector<Case> cases = {
        {"at f1 click Canvas/Go", ""},
        {"at f1 click Canvas/Behind", reach + "'Canvas/Behind': covered by Canvas/Card"},
        {"at f1 click Canvas/Hidden", reach + "'Canvas/Hidden': not active"},
        {"at f1 click Canvas/Away",
         reach + "'Canvas/Away': off screen (its middle is at 2460, 540)"},
        {"at f1 click Canvas/Go", reach + "'Canvas/Go': the window holds the mouse", 0},
        {"at f1 drag Canvas/Go 40", reach + "'Canvas/Go': the window holds the mouse", 1},
        // The window holds the mouse, not the fingers on the touch controls.
        {"at f1 drag Canvas/Stick 40", "", 0},
        {"at f1 drag Canvas/Behind 40", reach + "'Canvas/Behind': covered by Canvas/Card"},
        // Held only from a later frame: the click at frame 1 is in time.
        {"at f1 click Canvas/Go", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh interface for each case, so the clicks and the mouse hold of one cannot reach
        // the next.
        PlayerHud hud;
        const std::string failure =
            hud.Play("# player\n" + c.line + "\nat f3 expect scene Hud\n", c.holdFrom);
        if (c.failure.empty()) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_EQ(failure, "line 2, frame 1: " + c.line + ": " + c.failure);
            // A refused click must not press the button as well as report the failure.
            EXPECT_TRUE(hud.clicked.empty());
        }
    }
    // The loop checks that allowed acts give no failure; this checks that the button really heard
    // the click, and once.
    PlayerHud hud;
    EXPECT_EQ(hud.Play("# player\nat f1 click Canvas/Go\n"), "");
    EXPECT_EQ(hud.clicked, std::vector<std::string>{"Go"});
}

TEST(PlayerRun, AnOrdinaryScriptClicksByAddressWhateverCoversIt) {
    PlayerHud hud;
    // Without the "# player" line the same covered and off-screen buttons take the click, even
    // with the mouse held from frame 0.
    EXPECT_EQ(hud.Play("at f1 click Canvas/Behind\nat f2 click Canvas/Away\n", 0), "");
    EXPECT_EQ(hud.clicked, (std::vector<std::string>{"Behind", "Away"}));
}

// A file that cannot be opened gives an empty string and no error, so callers have to check the
// content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two separate processes run with the same seed and frame count, and their dumps are compared byte
// for byte. Anything in the dump that varies between runs, such as a time or an unordered listing,
// would break this.
TEST(CheckpointExecutable, RunsASmallSceneAndRepeatsItsDumpExactly) {
    const std::string scene = std::string(" --scene ") + CHECKPOINT_TEST_DATA "/small_scene.json";
    const std::string dumpA = ::testing::TempDir() + "dump_a.json";
    const std::string dumpB = ::testing::TempDir() + "dump_b.json";
    EXPECT_EQ(RunCheckpoint(scene + " --frames 60 --seed 3 --dump " + dumpA).status, 0);
    EXPECT_EQ(RunCheckpoint(scene + " --frames 60 --seed 3 --dump " + dumpB).status, 0);
    const std::string a = ReadFile(dumpA);
    // These two also guard the comparison below: if neither dump had been written, two empty
    // strings would be equal.
    EXPECT_NE(a.find("\"frames\": 60"), std::string::npos);
    EXPECT_NE(a.find("\"name\": \"Small\""), std::string::npos);
    EXPECT_EQ(a, ReadFile(dumpB));
}

TEST(CheckpointExecutable, AFailingScenarioExitsOneWithItsMessage) {
    const CheckpointRun run =
        RunCheckpoint(std::string("--scene ") + CHECKPOINT_TEST_DATA +
                      "/small_scene.json --script " + CHECKPOINT_TEST_DATA + "/failing.scn");
    EXPECT_EQ(run.status, 1);
    // The script line is repeated as it is written, double blank included, with the script's name
    // in front.
    EXPECT_NE(run.output.find("failing.scn: line 3, frame 30: at 0.5s  expect field Door "
                              "Transform.localPosition.x 7: expected 7, found 2"),
              std::string::npos)
        << run.output;
}

TEST(CheckpointExecutable, AWindowThatNeverHoldsSaysWhatItFoundLast) {
    const CheckpointRun run =
        RunCheckpoint(std::string("--scene ") + CHECKPOINT_TEST_DATA +
                      "/small_scene.json --script " + CHECKPOINT_TEST_DATA + "/failing_window.scn");
    EXPECT_EQ(run.status, 1);
    // The text ends with the value seen last in the window, 6, and the frames that were tried, as
    // it does for a runner inside a test.
    EXPECT_NE(run.output.find("failing_window.scn: line 5, frame 30: at 0s..0.5s  expect field "
                              "Door Transform.localPosition.x 7: expected 7, found 6 (never held "
                              "in frames 0..30)"),
              std::string::npos)
        << run.output;
}

TEST(CheckpointExecutable, AScriptedScreenshotIsThePictureOfItsFrame) {
    const auto folder = std::filesystem::path(CHECKPOINT_EXE).parent_path() / "test-output";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "scripted_shot.png").string();
    const std::string script = (folder / "scripted_shot.scn").string();
    // A picture left by an earlier run would otherwise pass for a new one.
    std::filesystem::remove(path);
    // The stream is a temporary that closes at the end of the statement, so the script is on disk
    // before the executable reads it. The path is quoted because it may contain blanks.
    std::ofstream(script) << "at f3 screenshot \"" << path << "\"\n"
                          << "at f3 expect log \"Screenshot of frame 3 written\"\n";
    const CheckpointRun run =
        RunCheckpoint("--scene " CHECKPOINT_TEST_DATA "/render_check.json --script " + script);
    ASSERT_EQ(run.status, 0) << run.output;
    // A PNG of the screen's size: its header says so.
    std::ifstream png(path, std::ios::binary);
    // A PNG starts with 8 signature bytes, then the length and type of its first chunk at 4 bytes
    // each, then width and height at 4 each: 24 in all. The width is therefore at byte 16 and the
    // height at 20.
    std::array<unsigned char, 24> header{};
    png.read(reinterpret_cast<char*>(header.data()), header.size());
    // Fails for a missing file and also for one shorter than 24 bytes, before any header byte is
    // judged.
    ASSERT_TRUE(png) << path;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header.data()) + 1, 3), "PNG");
    // PNG numbers have the highest byte first: 1280 is stored as 0, 0, 5, 0, and 5 times 256 is
    // 1280.
    const auto be32 = [&](std::size_t at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), 1280);
    EXPECT_EQ(be32(20), 720);
}

TEST(CheckpointExecutable, ScriptFaultsAreErrorsNamingTheFileAndLine) {
    const std::string dir = ::testing::TempDir();
    // Ends in "--script " so that each case only adds its path. A script that cannot be read exits
    // with 2; one that is read but refused exits with 1.
    const std::string scene = "--scene " CHECKPOINT_TEST_DATA "/small_scene.json --script ";
    // A directory is not an empty script.
    const CheckpointRun folder = RunCheckpoint(scene + dir);
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(
        folder.output.find("error: cannot read scenario file '" + dir + "': it is a directory"),
        std::string::npos)
        << folder.output;
    const CheckpointRun missing = RunCheckpoint(scene + dir + "no_such_script.scn");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("no_such_script.scn': no such file"), std::string::npos)
        << missing.output;

    // A time no run reaches is refused before the first frame, not played at frame 0.
    { std::ofstream(dir + "far.scn") << "at 100000000000000000000000s expect scene Nowhere\n"; }
    const CheckpointRun far = RunCheckpoint(scene + dir + "far.scn");
    EXPECT_EQ(far.status, 1);
    EXPECT_NE(far.output.find("far.scn: line 1: the time lies beyond the frames a run can count"),
              std::string::npos)
        << far.output;
    // No scene here is called Nowhere, so if the line were played at frame 0 it would fail with
    // "expected scene". The status would be 1 either way, which is why the text is checked.
    EXPECT_EQ(far.output.find("expected scene"), std::string::npos) << far.output;
}

TEST(CheckpointExecutable, APlayerOnlyScriptThatMovesThingsByHandNeverRuns) {
    const std::string dir = ::testing::TempDir();
    {
        std::ofstream(dir + "by_hand.scn")
            << "# player\nat 1s expect scene 0\nat 2s place Boss Boss 0 1 0\n";
    }
    const CheckpointRun run = RunCheckpoint(
        "--scene " CHECKPOINT_TEST_DATA "/small_scene.json --script " + dir + "by_hand.scn");
    EXPECT_EQ(run.status, 1);
    // The forbidden action is due only at 2 s, after an expectation at 1 s. It has to be named all
    // the same before anything is played.
    EXPECT_NE(run.output.find("by_hand.scn: line 3: 'place' is refused in a player-only script"),
              std::string::npos)
        << run.output;
    // The status alone cannot tell a refusal from a failed run, so the output must also lack the
    // word that a loaded scene would give.
    EXPECT_EQ(run.output.find("loaded"), std::string::npos) << "it ran: " << run.output;
}

TEST(CheckpointExecutable, AMalformedScriptOrSceneIsRefused) {
    const std::string dir = ::testing::TempDir();
    { std::ofstream(dir + "bad.scn") << "at 1s clik Canvas\n"; }
    const CheckpointRun bad = RunCheckpoint(
        "--scene " CHECKPOINT_TEST_DATA "/small_scene.json --script " + dir + "bad.scn");
    // The three faults differ in status: a script with an unknown action gives 1, while a scene
    // that cannot be used and a command line that makes no sense both give 2.
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("line 1: unknown action 'clik'"), std::string::npos) << bad.output;

    { std::ofstream(dir + "broken_scene.json") << R"({"objects": [{"name": "A", "layer": 99}]})"; }
    const CheckpointRun refused = RunCheckpoint("--scene " + dir + "broken_scene.json --frames 1");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("object 'A': unknown layer 99"), std::string::npos)
        << refused.output;

    EXPECT_EQ(RunCheckpoint("--frames lots").status, 2);
}

} // namespace

namespace {

// CheckNow needs no runner and no time in front of the line: it judges the running scene at the
// moment of the call. An empty string means that the expectation holds. An action such as click is
// turned down, and a line that cannot be parsed comes back as text and not as an exception.
TEST_F(ScenarioRun, CheckNowTellsWhetherOneExpectationHoldsAtThisMoment) {
    struct Case {
        const char* expectation;
        const char* failureContains; // nullptr: it holds
    };
    const Case cases[] = {
        {"expect active Canvas/First true", nullptr},
        {"expect field Canvas/Second Transform.localPosition.x 3", nullptr},
        {"expect active Canvas/First false", "false"},
        {"expect active Canvas/Nobody true", "Nobody"},
        {"click Canvas/First", "not one expectation"},
        {"expect sideways", "sideways"},
    };
    for (const Case& c : cases) {
        const std::string failure = ScenarioRunner::CheckNow(c.expectation);
        if (c.failureContains == nullptr) {
            EXPECT_EQ(failure, "") << c.expectation;
        } else {
            EXPECT_NE(failure.find(c.failureContains), std::string::npos)
                << c.expectation << " -> " << failure;
        }
    }
}

} // namespace
