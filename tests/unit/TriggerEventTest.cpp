// A trigger volume whose enter event is bound in scene data: who sets it off, its switch, the
// once-only form, and the binding a level uses to start a transformation.
#include "platform/physics/TriggerEvent.h"
#include "RuntimeFixture.h"
#include "TestComponents.h"
#include "game/zombies/HumanToZombieTransition.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/CharacterController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

// A zone at the origin whose enter event pings a recorder and starts a transformation; a guard
// (tagged "Player", a character controller) and a stray ball (untagged) wait 6 units away.
const char* const kScene = R"({"name": "Yard", "objects": [
    {"name": "Listener", "components": [{"type": "Recorder"}]},
    {"name": "Human"},
    {"name": "Zombie"},
    {"name": "Change", "components": [{"type": "HumanToZombieSmooth",
      "humanObject": "Human", "zombieObject": "Zombie"}]},
    {"name": "Zone", "components": [
      {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
      {"type": "TriggerEvent", "tagFilter": "Player", "onTriggerEnter": [
        {"target": "Listener", "method": "Ping"},
        {"target": "Change", "method": "StartTransformation"}]}]},
    {"name": "Guard", "tag": "Player", "position": [6, -1, 0], "components": [
      {"type": "CharacterController", "height": 1.8, "radius": 0.35, "center": [0, 0.9, 0]}]},
    {"name": "Ball", "position": [0, 0, 6], "components": [{"type": "SphereCollider"}]}
]})";

// Each test gets a freshly built yard with the guard at x = 6, well clear of the zone, whose box
// is 2 units wide. Entries are made by moving something in and stepping a frame, then read from
// the recorder's ping count.
class TriggerVolume : public RuntimeFixture {
protected:
    TriggerVolume() : RuntimeFixture(0.02) {}
    void SetUp() override {
        Debug::ClearCapture();
        std::string error;
        auto built = SceneLoader::LoadJson(nlohmann::json::parse(kScene), "yard.json", error);
        // A scene that fails to load stops here with the loader's message. Google Test then skips
        // the test body, so the pointers set below are never used while null.
        ASSERT_TRUE(built) << error;
        // The runtime takes over the scene, so it is read back from there. The pointers looked up
        // below are borrowed from it.
        runtime.StartScene(std::move(built));
        scene = runtime.activeScene();
        listener = scene->FindByPath("Listener")->GetComponent<Recorder>();
        trigger = scene->FindByPath("Zone")->GetComponent<TriggerEvent>();
        change = scene->FindByPath("Change")->GetComponent<HumanToZombieSmooth>();
        guard = scene->FindByPath("Guard")->GetComponent<CharacterController>();
        ball = scene->FindByPath("Ball");
        StepFrames(2);
    }

    // The guard walks in (or out) with his controller, as the movement does.
    void WalkGuardTo(float x) {
        // Move takes a displacement, not a destination: going from x = 6 to 0.5 passes -5.5. The
        // frame stepped afterwards lets the trigger notice the change.
        guard->Move({x - guard->transform()->position().x, 0, 0});
        StepFrames(1);
    }

    Recorder* listener = nullptr;
    TriggerEvent* trigger = nullptr;
    HumanToZombieSmooth* change = nullptr;
    CharacterController* guard = nullptr;
    GameObject* ball = nullptr;
};

TEST_F(TriggerVolume, ThePlayerWalkingInStartsTheBoundCallsEachTimeHeEnters) {
    EXPECT_EQ(listener->pings, 0);
    // At x = 0.5 the capsule of radius 0.35 spans 0.15 to 0.85, inside the zone's half width of 1.
    WalkGuardTo(0.5f);
    EXPECT_EQ(listener->pings, 1);
    EXPECT_TRUE(change->isTransforming) << "the level's binding to the transformation";
    EXPECT_TRUE(Debug::CaptureContains("⚠ Starting transformation..."));
    StepFrames(3);
    EXPECT_EQ(listener->pings, 1) << "staying inside is one entry";
    // Only a crossing from outside to inside counts, so he has to leave before a second entry can
    // ping.
    WalkGuardTo(6.0f);
    WalkGuardTo(0.5f);
    EXPECT_EQ(listener->pings, 2);
}

TEST_F(TriggerVolume, OnlyTheFilteredTagSetsItOffAndAnEmptyFilterLetsAnythingIn) {
    ball->transform()->setPosition({0, 0, 0.5f});
    StepFrames(1);
    EXPECT_EQ(listener->pings, 0) << "an untagged ball";
    // The ball goes out before the filter is cleared, so the ping expected below comes from a new
    // entry and not from the one the filter refused.
    ball->transform()->setPosition({0, 0, 6});
    StepFrames(1);
    trigger->tagFilter.clear();
    ball->transform()->setPosition({0, 0, 0.5f});
    StepFrames(1);
    EXPECT_EQ(listener->pings, 1);
}

TEST_F(TriggerVolume, SwitchedOffItStaysSilent) {
    trigger->setEnabled(false);
    WalkGuardTo(0.5f);
    EXPECT_EQ(listener->pings, 0);
    // He is outside again when the trigger is switched back on. The total of 1 at the end shows
    // that the entry made while it was off is not delivered late.
    WalkGuardTo(6.0f);
    trigger->setEnabled(true);
    WalkGuardTo(0.5f);
    EXPECT_EQ(listener->pings, 1);
}

TEST_F(TriggerVolume, TheOnceOnlyFormFiresForTheFirstEntryAlone) {
    // The same in, out and in again gives two pings in the first test; with this set, the second
    // entry adds none.
    trigger->fireOnce = true;
    WalkGuardTo(0.5f);
    WalkGuardTo(6.0f);
    WalkGuardTo(0.5f);
    EXPECT_EQ(listener->pings, 1);
    EXPECT_TRUE(trigger->hasFired());
}

} // namespace
