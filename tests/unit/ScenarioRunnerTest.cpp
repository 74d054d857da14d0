// Scenario scripts against a running game: addresses, writes, calls, expectations, failures.
#include "CheckpointProcess.h"
#include "TestComponents.h"
#include "platform/PlatformRuntime.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "scenario/ScenarioRunner.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1.0 / 60;

class ScenarioRun : public ::testing::Test {
protected:
    void SetUp() override {
        store = PreferenceStore::Open(":memory:");
        PlayerPrefs::Use(store.get());
        auto scene = std::make_unique<Scene>("Fixture");
        GameObject* boss = scene->CreateGameObject("Boss"); // first: @Recorder finds it
        GameObject* canvas = scene->CreateGameObject("Canvas");
        GameObject* first = scene->CreateGameObject("First", canvas->transform());
        GameObject* second = scene->CreateGameObject("Second", canvas->transform());
        second->transform()->setLocalPosition({3, 0, 0});
        auto* recorder = boss->AddComponent<Recorder>();
        recorder->target = canvas;
        recorder->points = {first->transform(), second->transform()};
        recorder->partner = second->AddComponent<Recorder>();
        runtime.StartScene(std::move(scene));
    }
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    // Runs the script through its last frame; returns the failure ("" when it passed).
    std::string Play(const std::string& text) {
        ScenarioRunner runner(ScenarioScript::Parse(text), kFrame);
        runtime.AddHooks(&runner);
        for (std::uint64_t f = 0; f <= runner.lastFrame() && !runner.failed(); ++f) {
            runtime.Step(kFrame);
        }
        runtime.RemoveHooks(&runner);
        return runner.failure();
    }

    std::unique_ptr<PreferenceStore> store;
    PlatformRuntime runtime;
};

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
    EXPECT_NE(
        std::find(Recorder::Journal().begin(), Recorder::Journal().end(), "Boss.Shout:héllo 🟡"),
        Recorder::Journal().end());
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
    };
    for (const Case& c : cases) {
        const std::string failure = Play(c.line);
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.line << "\n  gave: " << failure;
    }
}

TEST_F(ScenarioRun, SecondsMapToTheFirstFrameAtOrAfterThem) {
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 1.0}, kFrame), 60u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 2.5}, kFrame), 150u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 0.01}, kFrame), 1u);
    EXPECT_EQ(ScenarioRunner::FrameOf({true, 120, 0.0}, kFrame), 120u);
    EXPECT_EQ(ScenarioRunner::FrameOf({false, 0, 6.0}, 0.02), 300u);
}

// The executable itself: exit statuses, the message on stderr, and repeatable dumps.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CheckpointExecutable, RunsASmallSceneAndRepeatsItsDumpExactly) {
    const std::string scene = std::string(" --scene ") + CHECKPOINT_TEST_DATA "/small_scene.json";
    const std::string dumpA = ::testing::TempDir() + "dump_a.json";
    const std::string dumpB = ::testing::TempDir() + "dump_b.json";
    EXPECT_EQ(RunCheckpoint(scene + " --frames 60 --seed 3 --dump " + dumpA).status, 0);
    EXPECT_EQ(RunCheckpoint(scene + " --frames 60 --seed 3 --dump " + dumpB).status, 0);
    const std::string a = ReadFile(dumpA);
    EXPECT_NE(a.find("\"frames\": 60"), std::string::npos);
    EXPECT_NE(a.find("\"name\": \"Small\""), std::string::npos);
    EXPECT_EQ(a, ReadFile(dumpB));
}

TEST(CheckpointExecutable, AFailingScenarioExitsOneWithItsMessage) {
    const CheckpointRun run =
        RunCheckpoint(std::string("--scene ") + CHECKPOINT_TEST_DATA +
                      "/small_scene.json --script " + CHECKPOINT_TEST_DATA + "/failing.scn");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("failing.scn: line 3, frame 30: at 0.5s  expect field Door "
                              "Transform.localPosition.x 7: expected 7, found 2"),
              std::string::npos)
        << run.output;
}

TEST(CheckpointExecutable, AMalformedScriptOrSceneIsRefused) {
    const std::string dir = ::testing::TempDir();
    { std::ofstream(dir + "bad.scn") << "at 1s clik Canvas\n"; }
    const CheckpointRun bad = RunCheckpoint(
        "--scene " CHECKPOINT_TEST_DATA "/small_scene.json --script " + dir + "bad.scn");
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
