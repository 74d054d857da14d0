// Animator state machines: transitions on parameters and exit times, trigger consumption,
// jumps, poses from clips, and the shipped controllers.
#include "platform/animation/Animator.h"
#include "platform/PlatformRuntime.h"
#include "platform/animation/AnimationClip.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Idle --go--> Run --jump--> Hop --(end of clip)--> Run --not go--> Idle; anything --die--> Dead.
// Run moves the child "Arm" two units along x over one second, on top of where it stood.
const char* const kController = R"({
  "parameters": [{"name": "go", "type": "bool"}, {"name": "jump", "type": "trigger"},
                 {"name": "die", "type": "trigger"}],
  "clips": {
    "Move": {"length": 1, "loop": true, "curves": [
      {"path": "Arm", "property": "localPosition", "relative": true,
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 0, 0]}]}]},
    "Hop": {"length": 0.5, "curves": [
      {"path": "", "property": "localScale", "keys": [{"time": 0, "value": [1, 2, 1]}]}]}
  },
  "states": [{"name": "Idle"}, {"name": "Run", "clip": "Move"}, {"name": "Hop", "clip": "Hop"},
             {"name": "Dead"}],
  "transitions": [
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "go"}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "go", "is": false}]},
    {"from": "Run", "to": "Hop", "conditions": [{"parameter": "jump"}]},
    {"from": "Hop", "to": "Run", "exitTime": 1},
    {"from": "Any State", "to": "Dead", "conditions": [{"parameter": "die"}]}
  ]
})";

// A tenth of a second, so the frame counts below read as clip time: Move's one second is ten
// frames and Hop's half second is five.
constexpr double kFrame = 0.1;

class AnimatorTest : public ::testing::Test {
protected:
    // The controller, the arm and its resting place are all set before StartScene, since the
    // relative curve of Move adds to where the arm stands when the animator takes its rest pose.
    // StartScene takes the scene over and no frame is stepped, so a test begins in Idle.
    void SetUp() override {
        std::string error;
        controller_ = AnimatorController::FromJson(nlohmann::json::parse(kController), error);
        ASSERT_NE(controller_, nullptr) << error;
        auto scene = std::make_unique<Scene>("Test");
        body_ = scene->CreateGameObject("Body");
        arm_ = scene->CreateGameObject("Arm", body_->transform())->transform();
        arm_->setLocalPosition({0.0f, 1.0f, 0.0f});
        animator_ = body_->AddComponent<Animator>();
        animator_->setController(controller_);
        runtime_.StartScene(std::move(scene));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime_.Step(kFrame);
        }
    }

    PlatformRuntime runtime_;
    std::shared_ptr<AnimatorController> controller_;
    GameObject* body_ = nullptr;
    Transform* arm_ = nullptr;
    Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, BoolsAndExitTimesMoveBetweenStates) {
    EXPECT_EQ(animator_->currentStateName(), "Idle");
    animator_->SetBool("go", true);
    EXPECT_TRUE(animator_->GetBool("go"));
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Run");
    animator_->SetTrigger("jump");
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Hop");
    // The frame that entered Hop left it at time 0, so four more bring it to 0.4 s and the fifth
    // to 0.5 s, where exit time 1, the whole clip, is met. go is still true then, so Run keeps the
    // animator instead of passing it on to Idle.
    Frames(4);
    EXPECT_EQ(animator_->currentStateName(), "Hop"); // 0.4 s of a 0.5 s clip
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Run");
    animator_->SetBool("go", false);
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ATriggerWaitsForItsTransitionAndIsUsedOnce) {
    animator_->SetTrigger("jump");
    animator_->SetTrigger("jump"); // twice before any transition: still one hop
    Frames(3);
    EXPECT_EQ(animator_->currentStateName(), "Idle"); // nothing leaves Idle on a jump
    // A trigger nothing has used stays set, and one frame takes one transition: go leads from Idle
    // to Run on the first frame, and the waiting jump from Run to Hop on the second.
    animator_->SetBool("go", true);
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Run");
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Hop");
    // Five frames finish Hop and the sixth is spent in Run, where a jump still stored from the
    // second SetTrigger would already have led back to Hop.
    Frames(6);
    EXPECT_EQ(animator_->currentStateName(), "Run");
    Frames(3);
    EXPECT_EQ(animator_->currentStateName(), "Run"); // the trigger was used up

    animator_->SetTrigger("jump");
    animator_->ResetTrigger("jump");
    Frames(2);
    EXPECT_EQ(animator_->currentStateName(), "Run");
}

TEST_F(AnimatorTest, AnyStateTransitionsFireFromEveryStateButTheirOwn) {
    animator_->SetBool("go", true);
    Frames(1);
    // Run has no transition of its own on die, so only the one from Any State can lead to Dead.
    animator_->SetTrigger("die");
    Frames(1);
    EXPECT_EQ(animator_->currentStateName(), "Dead");
    animator_->SetTrigger("die");
    Frames(2);
    EXPECT_EQ(animator_->currentStateName(), "Dead");
}

TEST_F(AnimatorTest, PlayJumpsToAStateFromItsStart) {
    // Play takes effect within the call, state and pose both, while a parameter waits for the next
    // frame. So the five frames below are a full 0.5 s, halfway from 0 to 2 and x = 1, and the
    // second Play puts the arm back to 0 before any frame is stepped.
    animator_->Play("Run");
    EXPECT_EQ(animator_->currentStateName(), "Run");
    animator_->SetBool("go", true); // else Run would fall back to Idle
    Frames(5);
    EXPECT_NEAR(arm_->localPosition().x, 1.0f, 1e-4f);
    animator_->Play("Run");
    EXPECT_FLOAT_EQ(animator_->normalizedTime(), 0.0f);
    EXPECT_NEAR(arm_->localPosition().x, 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, ClipsPoseChildrenOnScaledTime) {
    animator_->SetBool("go", true);
    Frames(1); // enters Run at 0
    // Run is 0.3 s in after these, which at two units a second is x = 0.6. The key's y of 0 is
    // added to the arm's 1, so y stays 1; were the curve not relative, y would be 0.
    Frames(3);
    // Linear between the keys, added to where the arm stood.
    EXPECT_NEAR(arm_->localPosition().x, 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(arm_->localPosition().y, 1.0f);
    Time::setTimeScale(0.0f);
    Frames(3);
    EXPECT_NEAR(arm_->localPosition().x, 0.6f, 1e-4f); // the pause freezes it
    Time::setTimeScale(1.0f);
    // The clip goes on from 0.3 s, where the pause caught it: 0.9 s gives 1.8, and three more
    // frames make 1.2 s, which wraps to 0.2 s and x = 0.4.
    Frames(6);
    EXPECT_NEAR(arm_->localPosition().x, 1.8f, 1e-4f);
    Frames(3);
    EXPECT_NEAR(arm_->localPosition().x, 0.4f, 1e-4f); // looped: 0.2 s into the clip
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    Debug::ClearCapture();
    // Three faults, each repeated three times: an unknown parameter, a parameter of another type
    // and an unknown state. Nine calls must leave three warnings, so a fault is remembered once
    // named; the GetBool calls below come before the count and may not add a fourth.
    for (int i = 0; i < 3; ++i) {
        animator_->SetBool("run", true);
        animator_->SetTrigger("go"); // a bool, not a trigger
        animator_->Play("Fly");
    }
    EXPECT_FALSE(animator_->GetBool("run"));
    EXPECT_FALSE(animator_->GetBool("go"));
    EXPECT_EQ(animator_->currentStateName(), "Idle");
    int warnings = 0;
    for (const LogEntry& entry : Debug::Captured()) {
        warnings += entry.level == LogLevel::Warning ? 1 : 0;
    }
    EXPECT_EQ(warnings, 3);
}

TEST_F(AnimatorTest, ComingBackStartsOverFromTheDefaultState) {
    animator_->SetBool("go", true);
    // One frame enters Run and one plays it, so the arm stands at x = 0.2 when the body is
    // switched off. If coming back took that as the new rest pose, Play at time 0 would leave the
    // arm at 0.2 rather than 0.
    Frames(2);
    body_->SetActive(false);
    body_->SetActive(true);
    EXPECT_EQ(animator_->currentStateName(), "Idle");
    EXPECT_FALSE(animator_->GetBool("go"));
    animator_->Play("Run");
    EXPECT_NEAR(arm_->localPosition().x, 0.0f, 1e-4f); // offsets still from the first rest pose
}

// Controllers are shared assets that outlive a run; each run's log names its own faults.
TEST(AnimatorWarnings, AMissingChildIsNamedOnceInEveryRun) {
    std::string error;
    const std::shared_ptr<AnimatorController> controller =
        AnimatorController::FromJson(nlohmann::json::parse(kController), error);
    ASSERT_NE(controller, nullptr) << error;
    // A whole run in one call: the runtime is made here and destroyed on return, while the
    // controller lives on outside. A record of named faults kept on the controller would silence
    // the second run.
    const auto warningsOfARun = [&] {
        PlatformRuntime runtime;
        Debug::ClearCapture();
        auto scene = std::make_unique<Scene>("Armless");
        // Two animators miss the same child of the same controller and must share one warning.
        // Nothing sets go, so both stay in Idle: the child is looked for although Move never
        // plays.
        for (const char* name : {"First", "Second"}) {
            scene->CreateGameObject(name)->AddComponent<Animator>()->setController(controller);
        }
        runtime.StartScene(std::move(scene));
        runtime.Step(kFrame);
        int warnings = 0;
        for (const LogEntry& entry : Debug::Captured()) {
            warnings += entry.text.find("child 'Arm'") != std::string::npos ? 1 : 0;
        }
        return warnings;
    };
    EXPECT_EQ(warningsOfARun(), 1);
    EXPECT_EQ(warningsOfARun(), 1) << "the second run";
}

TEST(AnimatorControllers, TheGameControllersLoadWithTheirStatesAndParameters) {
    struct Case {
        const char* name;
        std::vector<const char*> states;
        std::vector<const char*> parameters;
    };
    const std::vector<Case> cases = {
        {"ZoneDoor", {"Closed", "Skeleton|Scene", "EliminationDoor", "New Animation"}, {}},
        {"Character", {"Idle", "Walk"}, {"walk", "idle"}},
        {"Zombie", {"Idle", "Walk", "Attack", "Die"}, {"isWalking", "isAttacking", "Die"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto asset = Assets::Load(AnimatorController::kKind, c.name, error);
        // The cast gives null both for a failed load and for an asset of another type, so the one
        // check below covers the two.
        auto controller = std::dynamic_pointer_cast<AnimatorController>(asset);
        ASSERT_NE(controller, nullptr) << error;
        for (const char* state : c.states) {
            EXPECT_GE(controller->FindState(state), 0) << state;
        }
        for (const char* parameter : c.parameters) {
            EXPECT_GE(controller->FindParameter(parameter), 0) << parameter;
        }
    }
}

TEST(AnimatorControllers, AZoneDoorSwingsOpenHoldsAndCloses) {
    PlatformRuntime runtime;
    auto scene = std::make_unique<Scene>("Door");
    GameObject* leaf = scene->CreateGameObject("Leaf");
    leaf->transform()->setLocalEulerAngles({0.0f, 30.0f, 0.0f}); // placed turned in the level
    auto* animator = leaf->AddComponent<Animator>();
    animator->setController(Assets::Load<AnimatorController>("ZoneDoor"));
    runtime.StartScene(std::move(scene));
    // Steps on from wherever the door is and returns its yaw, so the calls add up: 1.5, 4.5 and
    // 6.1 s after Play. The 1e-9 absorbs rounding in the running sum, which might otherwise fall
    // just short of `seconds` and add a step.
    auto yawAfter = [&](double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
            runtime.Step(0.05);
        }
        return leaf->transform()->localEulerAngles().y;
    };
    // Each zone's verdict plays its own state; every one swings the leaf into the yard and
    // holds it long enough for a person to walk from the stop point through the door.
    for (const char* state : {"Skeleton|Scene", "EliminationDoor", "New Animation"}) {
        SCOPED_TRACE(state);
        // Every pass starts with the door shut, the later ones because the pass before ended in
        // Closed. The swing is a quarter turn back from the placed angle, 30 - 90 = -60, which
        // reads back as 300.
        EXPECT_NEAR(yawAfter(0.5), 30.0f, 0.5f) << "closed until played";
        animator->Play(state);
        EXPECT_NEAR(yawAfter(1.5), 300.0f, 0.5f); // open, on top of how it was placed
        EXPECT_NEAR(yawAfter(3.0), 300.0f, 0.5f); // holding at 4.5 s
        EXPECT_NEAR(yawAfter(1.6), 30.0f, 0.5f);  // shut again
        EXPECT_EQ(animator->currentStateName(), "Closed");
    }
}

// A switch thrown over half a second that puts a lamp on once it is over; the lamp starts off,
// as a prefab keeps a light until something switches it on.
TEST(AnimatorActiveCurves, AClipSwitchesAChildOnInAStepAndHoldsIt) {
    std::string error;
    auto controller = AnimatorController::FromJson(nlohmann::json::parse(R"({
      "clips": {
        "Off": {"length": 0.1, "curves": [
          {"path": "Lamp", "property": "active", "keys": [{"time": 0, "value": [0]}]}]},
        "Throw": {"length": 0.5, "curves": [
          {"path": "Handle", "property": "localEulerAngles",
           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [90, 0, 0]}]},
          {"path": "Lamp", "property": "active",
           "keys": [{"time": 0, "value": [0]}, {"time": 0.5, "value": [1]}]}]}
      },
      "states": [{"name": "Off", "clip": "Off"}, {"name": "On", "clip": "Throw"}],
      "defaultState": "Off"
    })"),
                                                   error);
    ASSERT_NE(controller, nullptr) << error;
    PlatformRuntime runtime;
    auto scene = std::make_unique<Scene>("Switch");
    GameObject* box = scene->CreateGameObject("Switch");
    Transform* handle = scene->CreateGameObject("Handle", box->transform())->transform();
    GameObject* lamp = scene->CreateGameObject("Lamp", box->transform());
    // Off before the scene starts, so the animator has to find this child by its path while it is
    // inactive.
    lamp->SetActive(false);
    // Something on the lamp that only runs while it is on, as a light does.
    auto* glow = lamp->AddComponent<Animator>();
    auto* animator = box->AddComponent<Animator>();
    animator->setController(controller);
    runtime.StartScene(std::move(scene));
    auto after = [&](double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
            runtime.Step(0.05);
        }
    };

    after(0.5);
    EXPECT_FALSE(lamp->activeSelf()) << "off until thrown";
    animator->Play("On");
    // 0.3 s into the throw the handle is at 54 of its 90 degrees. The active curve isn't blended
    // the same way, which would give 0.6 here: it keeps the last key passed, 0, until the one at
    // 0.5 s.
    after(0.3);
    EXPECT_FALSE(lamp->activeSelf()) << "no light while the handle is on its way";
    EXPECT_GT(handle->localEulerAngles().x, 30.0f);
    after(0.3);
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_TRUE(glow->isActiveAndEnabled());
    EXPECT_NEAR(handle->localEulerAngles().x, 90.0f, 0.5f);
    // Throw doesn't loop and no transition leaves On, so the state stays and the last keys go on
    // being held; a clip that started over would turn the lamp off.
    after(2.0);
    EXPECT_TRUE(lamp->activeSelf()) << "the clip holds its last key";
    EXPECT_EQ(animator->currentStateName(), "On");

    animator->Play("Off");
    after(0.05);
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_FALSE(glow->isActiveAndEnabled());
}

TEST(AnimatorControllers, ControllerFaultsAreNamed) {
    struct Case {
        const char* json;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"states": []})", "at least one state"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "'Nope'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "unknown state"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "conditions or an exit time"},
        {R"({"parameters": [{"name": "p", "type": "trigger"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "p", "is": false}]}]})",
         "only be a condition when set"},
        {R"({"states": [{"name": "A", "clip": "C"}], "clips": {"C": {"length": 1, "curves": [
            {"property": "localColour", "keys": [{"time": 0, "value": [1]}]}]}}})",
         "unknown property"},
        {R"({"states": [{"name": "A", "clip": "C"}], "clips": {"C": {"length": 1, "curves": [
            {"property": "active", "keys": [{"time": 0, "value": [1, 0, 0]}]}]}}})",
         "a key of active must be"},
    };
    // The texts are well-formed JSON, as parse would throw on others, so each refusal is
    // FromJson's own: a null controller and an error holding the phrase. Only that part is
    // compared, which leaves the rest of the wording free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(AnimatorController::FromJson(nlohmann::json::parse(c.json), error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(AnimationClips, AClipReadAloneRefusesWhatItCannotHoldWithoutThrowing) {
    struct Case {
        const char* json;
        const char* message; // nullptr: accepted
    };
    // Numbers that fit a double but not a float count as faults: 1e300 as a length, 1e39 as a key
    // time and -1e300 as a value, where a float ends near 3.4e38. A wrong type is one too: a
    // number isn't taken for true, nor is a text.
    const std::vector<Case> cases = {
        {R"({"length": 1, "loop": true, "curves": [{"path": "A", "relative": true,
            "property": "localPosition", "keys": [{"time": 0, "value": [1, 2, 3]}]}]})",
         nullptr},
        {R"({"length": 1, "loop": 1e-45, "curves": []})", "\"loop\" is true or false"},
        {R"({"length": 1e300, "curves": []})", "positive \"length\""},
        {R"({"length": -1, "curves": []})", "positive \"length\""},
        {R"({"length": 1, "curves": [{"path": 3, "property": "active",
            "keys": [{"time": 0, "value": [1]}]}]})",
         "a text \"path\""},
        {R"({"length": 1, "curves": [{"relative": "yes", "property": "active",
            "keys": [{"time": 0, "value": [1]}]}]})",
         "a true or false \"relative\""},
        {R"({"length": 1, "curves": [{"property": "active", "keys": [{"time": 1e39, "value": [1]}]}]})",
         "a key of active must be"},
        {R"({"length": 1, "curves": [{"property": "localScale",
            "keys": [{"time": 0, "value": [1, -1e300, 1]}]}]})",
         "a key of localScale must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AnimationClip clip;
        std::string error;
        const bool read = AnimationClip::FromJson(nlohmann::json::parse(c.json), "C", clip, error);
        EXPECT_EQ(read, c.message == nullptr) << error;
        if (c.message != nullptr) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

} // namespace
