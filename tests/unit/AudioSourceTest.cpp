// The audio source's state machine as game code sees it: play, pause, stop, the end of a clip,
// loops, and real time rather than game time.
#include "platform/audio/AudioSource.h"
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/SceneLoader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Plays one-second clips on two audio sources and checks isPlaying and time after a known number
// of frames. The fixture owns a PlatformRuntime, starts the audio on it, hands it a scene with
// both sources and uses up one frame, so a test begins with the clock running and both sources
// silent. Calls on a source show their effect at once, while its position moves only when Frames
// steps the runtime. The sources are raw pointers into the scene the runtime took over. The last
// test stays outside the fixture because it needs a process without a runtime.
constexpr double kFrame = 0.1;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Needs a current runtime, which the member runtime_ already provides, since members are
        // built before SetUp runs.
        AudioSystem::Start(true);
        auto scene = std::make_unique<Scene>("Test");
        speaker_ = scene->CreateGameObject("Speaker");
        other_ = scene->CreateGameObject("Other");
        source_ = MakeSource(*speaker_);
        otherSource_ = MakeSource(*other_);
        runtime_.StartScene(std::move(scene));
        runtime_.Step(kFrame); // the first frame stands at time 0
    }
    // Runs before the members are destroyed, so the runtime is still there when the audio stops.
    void TearDown() override { AudioSystem::Stop(); }

    static AudioSource* MakeSource(GameObject& object) {
        auto* source = object.AddComponent<AudioSource>();
        // Set before the scene starts; otherwise the sources would already be playing when a test
        // begins.
        source->playOnAwake = false;
        // One second exactly.
        source->setClip(AudioClip::FromSamples(std::vector<float>(48000, 0.25f), 1, 48000));
        return source;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime_.Step(kFrame);
        }
    }

    PlatformRuntime runtime_;
    GameObject* speaker_ = nullptr;
    GameObject* other_ = nullptr;
    AudioSource* source_ = nullptr;
    AudioSource* otherSource_ = nullptr;
};

TEST_F(AudioSourceTest, PlayPauseUnPauseStop) {
    EXPECT_FALSE(source_->isPlaying());
    source_->Play();
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);
    Frames(3);
    EXPECT_NEAR(source_->time(), 0.3, 1e-5);

    source_->Pause();
    EXPECT_FALSE(source_->isPlaying());
    Frames(2);
    EXPECT_NEAR(source_->time(), 0.3, 1e-5); // held while paused

    source_->UnPause();
    EXPECT_TRUE(source_->isPlaying());
    Frames(1);
    EXPECT_NEAR(source_->time(), 0.4, 1e-5);

    source_->Play(); // a playing source starts over
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);

    source_->Stop();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);
    source_->UnPause(); // a stopped source stays stopped
    EXPECT_FALSE(source_->isPlaying());
}

// The clip lasts 1 s and the twelve frames make 1.2 s. A single play has ended and reads 0 again,
// while a loop has wrapped to 1.2 - 1.0 = 0.2. The second case needs no reset, as Play starts
// over.
TEST_F(AudioSourceTest, AClipEndsUnlessItLoops) {
    struct Case {
        bool loop;
        bool playingAfter;
        float timeAfter;
    };
    for (const Case& c : {Case{false, false, 0.0f}, Case{true, true, 0.2f}}) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        source_->setLoop(c.loop);
        source_->Play();
        Frames(9);
        EXPECT_TRUE(source_->isPlaying()); // 0.9 s of 1 s
        Frames(3);
        EXPECT_EQ(source_->isPlaying(), c.playingAfter);
        EXPECT_NEAR(source_->time(), c.timeAfter, 1e-4);
    }
}

TEST_F(AudioSourceTest, PausingOneSourceLeavesTheOthersPlaying) {
    source_->Play();
    otherSource_->Play();
    Frames(1);
    source_->Pause();
    Frames(2);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_TRUE(otherSource_->isPlaying());
    EXPECT_NEAR(otherSource_->time(), 0.3, 1e-5);
    EXPECT_NEAR(source_->time(), 0.1, 1e-5);
}

TEST_F(AudioSourceTest, RunsOnRealTimeWhenTheGameIsPaused) {
    source_->Play();
    Time::setTimeScale(0.0f);
    // Each step still passes 0.1 s of real time, so four of them move the head to 0.4 although
    // game time stands still.
    Frames(4);
    EXPECT_NEAR(source_->time(), 0.4, 1e-5);
    EXPECT_TRUE(source_->isPlaying());
    Time::setTimeScale(1.0f);
}

TEST_F(AudioSourceTest, PitchSetsTheSpeedAndVolumeStaysInRange) {
    source_->setPitch(2.0f);
    source_->Play();
    Frames(2);
    EXPECT_NEAR(source_->time(), 0.4, 1e-5);
    // Two frames at double speed gave 0.4, and one at normal speed adds 0.1. Working the position
    // out afresh as time since Play times the new pitch would give 0.3 instead.
    source_->setPitch(1.0f); // continues from where it is
    Frames(1);
    EXPECT_NEAR(source_->time(), 0.5, 1e-5);

    for (auto [given, kept] : {std::pair{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}}) {
        source_->setVolume(given);
        EXPECT_FLOAT_EQ(source_->volume(), kept);
    }
}

// playOnAwake is left untouched here, so the test also relies on it being on by default.
TEST_F(AudioSourceTest, PlayOnAwakeStartsOnlyTheFirstEnable) {
    auto scene = std::make_unique<Scene>("Awake");
    auto* source = scene->CreateGameObject("Music")->AddComponent<AudioSource>();
    source->setClip(AudioClip::FromSamples(std::vector<float>(48000, 0.0f), 1, 48000));
    runtime_.StartScene(std::move(scene));
    EXPECT_TRUE(source->isPlaying());

    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying()); // a disabled source is silent
    source->setEnabled(true);
    EXPECT_FALSE(source->isPlaying());

    source->setEnabled(false);
    // Empties the captured log, so the message found below can only come from this Play.
    Debug::ClearCapture();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Debug::CaptureContains("disabled audio source"));
}

TEST_F(AudioSourceTest, SceneDataSetsTheSourceAndNamesAGeneratedClip) {
    std::string error;
    auto scene = SceneLoader::LoadJson(nlohmann::json::parse(R"({"name": "Data", "objects": [
        {"name": "Hum", "components": [{"type": "AudioSource", "clip": "scanner_hum",
          "volume": 0.4, "pitch": 1.5, "loop": true, "playOnAwake": true}]}]})"),
                                       "data.json", error);
    ASSERT_NE(scene, nullptr) << error;
    // Taken before the move, because the unique_ptr is null once the runtime owns the scene.
    GameObject* hum = scene->FindByPath("Hum");
    runtime_.StartScene(std::move(scene));
    auto* source = hum->GetComponent<AudioSource>();
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_FLOAT_EQ(source->clip()->length(), 2.0f);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());
    runtime_.Step(kFrame);
    // One frame of 0.1 s at the pitch of 1.5 from the scene data.
    EXPECT_NEAR(source->time(), 0.15, 1e-5);
}

// Sound state belongs to a runtime: a second one starts with its own, and leaves the first's
// as it was.
TEST_F(AudioSourceTest, EachRuntimeHasItsOwnAudio) {
    AudioSystem::SetMasterVolume(0.25f);
    {
        PlatformRuntime second; // the current runtime while it lives
        EXPECT_FALSE(AudioSystem::started());
        EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), 1.0f);
        AudioSystem::Start(true);
        EXPECT_TRUE(AudioSystem::started());
        AudioSystem::Stop();
    }
    // With the inner runtime gone, the fixture's is current again. Its audio still runs, although
    // Stop was called on the other one.
    EXPECT_TRUE(AudioSystem::started());
    EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), 0.25f);
    source_->Play();
    Frames(1);
    EXPECT_NEAR(source_->time(), 0.1, 1e-5);
}

// A plain TEST, since the fixture would bring a runtime along. EXPECT_DEATH runs its statement in
// a child process, so the test itself goes on to the second case: a bare Runtime, which lacks the
// audio service.
TEST(AudioSystemDeathTest, NeedsARuntimeWithTheAudioLayer) {
    EXPECT_DEATH(AudioSystem::Start(true), "no runtime is running");
    Runtime core;
    EXPECT_DEATH(AudioSystem::Start(true), "AudioService");
}

} // namespace
