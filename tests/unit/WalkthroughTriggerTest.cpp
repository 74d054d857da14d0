// The walkthrough arch on a scene built in code: shown and beeping while a person passes,
// hidden 3 s after each exit, and colliders that are not people.
#include "game/checkpoint/WalkthroughTrigger.h"
#include "RuntimeFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Moves bodies in and out of a trigger box and checks whether a lamp is active and a sound is
// playing. SetUp builds the arch, the lamp, the sound source and two tagged bodies that wait
// outside. In and Out then move one body and step a frame, so physics sees the change before the
// test looks at the result. The timed tests check on both sides of the three second hide.
constexpr double kFrameSeconds = 0.02; // one fixed physics step a frame

class WalkthroughArch : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        AudioSystem::Start(true);
        NewScene("Level3");
        GameObject* arch = scene->CreateGameObject("Arch");
        auto* box = arch->AddComponent<BoxCollider>();
        box->setSize({2, 2, 2});
        box->setIsTrigger(true);
        lamp = scene->CreateGameObject("Lamp");
        // Starts hidden, so a lamp found active later was switched on by the trigger.
        lamp->SetActive(false);
        beep = scene->CreateGameObject("Beep")->AddComponent<AudioSource>();
        // Without this the source could start by itself and isPlaying would prove nothing about
        // the trigger.
        beep->playOnAwake = false;
        const auto frames = static_cast<std::size_t>(0.2 * AudioClip::kOutputRate);
        beep->setClip(
            AudioClip::FromSamples(std::vector<float>(frames, 0.1f), 1, AudioClip::kOutputRate));
        trigger = arch->AddComponent<WalkthroughTrigger>();
        trigger->targetObject = lamp;
        trigger->walkThroughAudio = beep;
        first = Body("First", "walkthrough");
        second = Body("Second", "walkthrough");
        StepFrames(2);
    }
    void TearDown() override { AudioSystem::Stop(); }

    GameObject* Body(const std::string& name, const std::string& tag) {
        GameObject* body = scene->CreateGameObject(name);
        body->setTag(tag);
        // Ten units along x is well outside the arch, whose box is 2 wide and sits around the
        // origin.
        body->transform()->setPosition({10, 0, 0});
        body->AddComponent<SphereCollider>();
        return body;
    }
    void In(GameObject* body) {
        body->transform()->setPosition({0, 0, 0});
        StepFrames(1);
    }
    void Out(GameObject* body) {
        body->transform()->setPosition({10, 0, 0});
        StepFrames(1);
    }

    GameObject* lamp = nullptr;
    AudioSource* beep = nullptr;
    WalkthroughTrigger* trigger = nullptr;
    GameObject* first = nullptr;
    GameObject* second = nullptr;
};

TEST_F(WalkthroughArch, ShowsAndBeepsOnEntryAndHidesThreeSecondsAfterTheExit) {
    In(first);
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_TRUE(beep->isPlaying());
    // Longer than the 3 s delay, so a hide counted from the entry instead of the exit would show
    // here.
    StepSeconds(5);
    EXPECT_TRUE(lamp->activeSelf()) << "stays up while the person is inside";
    Out(first);
    StepSeconds(2.9);
    EXPECT_TRUE(lamp->activeSelf());
    // 2.9 + 0.2 = 3.1 s after the exit, just past the delay.
    StepSeconds(0.2);
    EXPECT_FALSE(lamp->activeSelf());
}

TEST_F(WalkthroughArch, AnEarlierHideStillRunsWhileTheNextPersonIsInside) {
    In(first);
    Out(first);
    StepSeconds(1);
    In(second);
    EXPECT_TRUE(lamp->activeSelf());
    // The first exit is now 1 s, the one frame of In and 2.1 s ago, so its hide has run although
    // the second body entered in between.
    StepSeconds(2.1);
    EXPECT_FALSE(lamp->activeSelf()) << "3 s after the first one left, the second still inside";
    // The second one's own exit hides it once more, on its own schedule.
    lamp->SetActive(true);
    Out(second);
    StepSeconds(2.9);
    EXPECT_TRUE(lamp->activeSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(lamp->activeSelf());
}

TEST_F(WalkthroughArch, TheHideWaitsInScaledTime) {
    In(first);
    Out(first);
    // At scale zero the 5 s of stepping below add nothing to the wait, which resumes once the
    // scale is back at 1.
    Time::setTimeScale(0.0f);
    StepSeconds(5);
    EXPECT_TRUE(lamp->activeSelf()) << "a paused level keeps the lamp up";
    Time::setTimeScale(1.0f);
    StepSeconds(3.1);
    EXPECT_FALSE(lamp->activeSelf());
}

TEST_F(WalkthroughArch, CollidersThatAreNotPeopleAreIgnored) {
    GameObject* crate = Body("Crate", "Untagged");
    In(crate);
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_FALSE(beep->isPlaying());
    In(first);
    // The first person is still inside, so a hide started by the crate would turn the lamp off
    // within the 4 s.
    Out(crate);
    StepSeconds(4);
    EXPECT_TRUE(lamp->activeSelf()) << "the crate's exit starts no hide";
}

} // namespace
