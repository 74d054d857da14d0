// A queued character on an open floor built in code: walking to a point and along a path,
// turning to face the walk, the walk and idle triggers, and one walk replacing another.
#include "game/checkpoint/CharacterAI.h"
#include "RuntimeFixture.h"
#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"

#include "TestComponents.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// "walk" leads from Idle to Walk and, given a second time before "idle", on to WalkAgain; so
// the state shows how often "walk" was set during one walk.
const char* const kController = R"({
  "parameters": [{"name": "walk", "type": "trigger"}, {"name": "idle", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "Walk"}, {"name": "WalkAgain"}],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk"}]},
    {"from": "Walk", "to": "WalkAgain", "conditions": [{"parameter": "walk"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "idle"}]},
    {"from": "WalkAgain", "to": "Idle", "conditions": [{"parameter": "idle"}]}
  ]
})";

// Holds one character at the origin, with no animator unless a test calls GiveAnimator. SetUp runs
// no frame: a test sets up fields and components first, then steps one frame so that Start has run
// before it orders a walk.
class CharacterWalk : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        NewScene("Checkpoint");
        person = scene->CreateGameObject("Person");
        character = person->AddComponent<CharacterAI>();
        // Whoever sends the character along a path runs that routine as its own.
        controller = scene->CreateGameObject("Queue")->AddComponent<Recorder>();
    }

    // An animator on the character's own object, left for Start to find.
    Animator* GiveAnimator() {
        std::string error;
        controllerAsset = AnimatorController::FromJson(nlohmann::json::parse(kController), error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_NE(controllerAsset, nullptr) << error;
        Animator* animator = person->AddComponent<Animator>();
        animator->setController(controllerAsset);
        return animator;
    }

    // Runs frames until `done` holds or `limit` frames have passed; the frames it took.
    int FramesUntil(const std::function<bool()>& done, int limit = 2000) {
        int frames = 0;
        // The condition is tested before each step, so one that already holds costs 0 frames.
        // Reaching the limit is not a failure by itself; callers must check the result afterwards.
        // At 60 frames per second, 2000 frames are about 33 seconds.
        while (!done() && frames < limit) {
            StepFrames(1);
            ++frames;
        }
        return frames;
    }

    // Read through the reflection table by field name, so renaming the field breaks this at run
    // time and not at compile time. std::get throws if the field is no longer a bool.
    bool Moving() const {
        return std::get<bool>(character->GetType().FindField("moving")->Get(character));
    }
    // Gives the routine handle as text: "running" while a walk's routine is alive, "none" once it
    // has ended.
    std::string MoveRoutine() const {
        const FieldInfo* field = character->GetType().FindField("moveRoutine");
        return field->type->describe(field->address(character));
    }
    glm::vec3 Position() const { return person->transform()->position(); }
    float Yaw() const { return person->transform()->eulerAngles().y; }

    Ref<Transform> Point(glm::vec3 at) {
        GameObject* point = scene->CreateGameObject("PathPoint");
        point->transform()->setPosition(at);
        return point->transform();
    }

    GameObject* person = nullptr;
    CharacterAI* character = nullptr;
    Recorder* controller = nullptr;
    std::shared_ptr<AnimatorController> controllerAsset;
};

TEST_F(CharacterWalk, StartTakesItsOwnAnimatorAndResetsTheReadings) {
    Animator* animator = GiveAnimator();
    // Neither value is what Start sets, so the 100 and 0 read below can only come from the reset.
    character->StartingHealth = 40;
    character->StartingInfection = 70;
    StepFrames(1);
    EXPECT_EQ(character->animator.get(), animator);
    EXPECT_EQ(character->StartingHealth, 100);
    EXPECT_EQ(character->StartingInfection, 0);
}

TEST_F(CharacterWalk, AnAnimatorSetInTheSceneIsKept) {
    GameObject* body = scene->CreateGameObject("Body", person->transform());
    // This is the animator Start would pick by itself, so the test can tell a kept reference from
    // a replaced one.
    Animator* own = GiveAnimator();
    Animator* set = body->AddComponent<Animator>();
    character->animator = set;
    StepFrames(1);
    EXPECT_EQ(character->animator.get(), set);
    EXPECT_NE(character->animator.get(), own);
}

// The arrival frame and how short of the point the character halts, from the start of the walk
// on level ground at 60 frames per second.
struct ArrivalCase {
    float distance;
    float speed;
    int frames;      // steering frames until the walk ends
    float remaining; // distance left at the end
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArrivalCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.distance << " units at " << c.speed << " units/s";
}

class CharacterArrival : public CharacterWalk, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(CharacterArrival, HaltsWithinReachAndThenCallsBack) {
    const ArrivalCase c = GetParam();
    character->moveSpeed = c.speed;
    StepFrames(1);
    const glm::vec3 target{0.0f, 0.0f, c.distance};
    int reached = 0;
    character->GoInside(target, [&reached] { ++reached; });

    // Stopping one frame short and then stepping once pins the arrival to an exact frame. For the
    // case of a single frame this steps 0 frames, so the check below also shows that GoInside
    // marks the character as moving at once.
    StepFrames(c.frames - 1);
    EXPECT_TRUE(Moving());
    EXPECT_EQ(reached, 0) << "called back before the arrival";
    StepFrames(1);
    EXPECT_FALSE(Moving());
    EXPECT_EQ(reached, 1) << "the routine goes on in the arrival frame";
    EXPECT_NEAR(glm::length(target - Position()), c.remaining, 1e-4f);
    EXPECT_LE(Position().z, target.z) << "never past the point";

    // Half a second more, to catch a second callback or a late drift.
    StepFrames(30);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(MoveRoutine(), "none");
    EXPECT_NEAR(glm::length(target - Position()), c.remaining, 1e-4f) << "stands where it halted";
}

INSTANTIATE_TEST_SUITE_P(Walks, CharacterArrival,
                         ::testing::Values(
                             // 88 steps leave 0.067, the 89th 0.033: under 0.05, so it stops.
                             ArrivalCase{3.0f, 2.0f, 89, 1.0f / 30.0f},
                             ArrivalCase{1.0f, 2.0f, 29, 1.0f / 30.0f},
                             // The last step covers the rest and lands on the point.
                             ArrivalCase{3.0f, 4.0f, 45, 0.0f}, ArrivalCase{0.06f, 4.0f, 1, 0.0f}));

TEST_F(CharacterWalk, AMoveToWhereItStandsEndsInTheFirstFrameWithoutTurning) {
    Animator* animator = GiveAnimator();
    person->transform()->setPosition({1.0f, 0.0f, 2.0f});
    person->transform()->setEulerAngles({0.0f, 30.0f, 0.0f});
    StepFrames(1);
    const glm::quat facing = person->transform()->rotation();
    int reached = 0;
    // 0.04 to the side: inside the approach distance, so not a step and not a turn.
    character->GoInside({1.04f, 0.0f, 2.0f}, [&reached] { ++reached; });
    StepFrames(1);
    EXPECT_EQ(reached, 1);
    // Compared exactly, since no step at all may have been added to the position.
    EXPECT_EQ(Position(), glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(person->transform()->rotation(), facing);
    StepFrames(3);
    // A "walk" trigger with no "idle" after it would have left the state in Walk.
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(CharacterWalk, ANewMoveToStopsTheWalkInsideWithoutItsCallback) {
    StepFrames(1);
    int reached = 0;
    character->GoInside({0.0f, 0.0f, 3.0f}, [&reached] { ++reached; });
    // 30 frames cover about 1 of the 3 units, so the walk is surely still under way.
    StepFrames(30);
    ASSERT_EQ(MoveRoutine(), "running");

    character->MoveTo({-2.0f, 0.0f, 0.0f});
    EXPECT_EQ(MoveRoutine(), "running");
    const int frames = FramesUntil([this] { return !Moving(); });
    EXPECT_LT(glm::length(glm::vec3(-2.0f, 0.0f, 0.0f) - Position()), 0.05f);
    // FramesUntil returns 0 if the character is not moving at the start, so this shows that a
    // second walk really took place.
    EXPECT_GT(frames, 1);
    StepFrames(60);
    EXPECT_EQ(reached, 0) << "a stopped walk never calls back, not even at the next arrival";
    EXPECT_EQ(MoveRoutine(), "none");

    // The stop point itself: the replaced routine must not wake there either.
    character->MoveTo({0.0f, 0.0f, 3.0f});
    FramesUntil([this] { return !Moving(); });
    StepFrames(10);
    EXPECT_EQ(reached, 0);
}

TEST_F(CharacterWalk, OnlyTheLatestWalkInsideCallsBack) {
    StepFrames(1);
    // Records which callback ran and how often, so the comparison with {2} rules out both a call
    // from the first walk and a double call from the second. Both walks share one target, so the
    // place of arrival could not tell them apart.
    std::vector<int> calls;
    character->GoInside({0.0f, 0.0f, 3.0f}, [&calls] { calls.push_back(1); });
    StepFrames(10);
    character->GoInside({0.0f, 0.0f, 3.0f}, [&calls] { calls.push_back(2); });
    FramesUntil([this] { return !Moving(); });
    StepFrames(10);
    EXPECT_EQ(calls, std::vector<int>{2});
}

// Facing +z, one frame at 60 frames per second covers 5/60 of the turn toward the walk.
struct TurnCase {
    glm::vec3 target;
    // Degrees from 0 to 360, so a small turn to the left reads just under 360.
    float yawAfterOneFrame;
};
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << "toward (" << c.target.x << ", " << c.target.y << ", " << c.target.z << ")";
}

class CharacterTurn : public CharacterWalk, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(CharacterTurn, TurnsAShareOfTheWayEachFrameTowardTheWalk) {
    const TurnCase c = GetParam();
    StepFrames(1);
    character->MoveTo(c.target);
    StepFrames(1);
    EXPECT_NEAR(Yaw(), c.yawAfterOneFrame, 0.01f);
    // After 61 frames about 0.5 % of the turn is left: (55/60)^61 of 90 degrees is under half a
    // degree. The character has covered about 2 units of at least 3, so there is still a direction
    // to normalize.
    StepFrames(60);
    // Facing the walk: the horizontal direction that is left to go.
    glm::vec3 toGo = c.target - Position();
    toGo.y = 0.0f;
    const glm::vec3 forward = person->transform()->forward();
    // A dot product of 0.9999 allows about 0.8 degrees between the two directions.
    EXPECT_GT(glm::dot(glm::normalize(toGo), forward), 0.9999f);
}

// The share is 5/60 of the angle: 90 degrees give 7.5, 45 give 3.75, and 90 to the left give -7.5,
// read as 352.5.
INSTANTIATE_TEST_SUITE_P(Directions, CharacterTurn,
                         ::testing::Values(TurnCase{{3.0f, 0.0f, 0.0f}, 7.5f},
                                           TurnCase{{-3.0f, 0.0f, 0.0f}, 352.5f},
                                           TurnCase{{0.0f, 0.0f, 3.0f}, 0.0f},
                                           TurnCase{{3.0f, 0.0f, 3.0f}, 3.75f}));

TEST_F(CharacterWalk, APointAboveOrBelowNeverTiltsTheBody) {
    StepFrames(1);
    for (const glm::vec3 target : {glm::vec3(2.0f, 1.5f, 3.0f), glm::vec3(-1.0f, -1.5f, 4.0f)}) {
        character->MoveTo(target);
        // Keeps the worst frame of the walk, not the last, so a tilt that rights itself again is
        // still caught. 1 is the upright value, the largest this product can have.
        float lowest = 1.0f;
        // 40 frames cover about 1.33 units and both targets are more than 3 away, so the character
        // walks the whole time.
        for (int frame = 0; frame < 40; ++frame) {
            StepFrames(1);
            lowest = std::min(lowest, glm::dot(person->transform()->up(), glm::vec3(0, 1, 0)));
        }
        EXPECT_GT(lowest, 0.99999f) << "tilted on the way to y " << target.y;
        EXPECT_NE(Position().y, 0.0f) << "the step itself goes straight, height included";
        // Back to height 0, or the height check for the second target could pass on what the first
        // walk left. The next MoveTo replaces the walk that is still running.
        person->transform()->setPosition({0.0f, 0.0f, 0.0f});
    }
}

TEST_F(CharacterWalk, AWalkSetsWalkAndTheArrivalIdle) {
    Animator* animator = GiveAnimator();
    StepFrames(1);
    character->MoveTo({0.0f, 0.0f, 2.0f});
    StepFrames(2);
    EXPECT_EQ(animator->currentStateName(), "Walk");
    FramesUntil([this] { return !Moving(); });
    // The arrival frame itself still shows Walk; the idle state is only expected after the frames
    // stepped next. WalkAgain here would mean that "walk" had been set twice.
    EXPECT_EQ(animator->currentStateName(), "Walk");
    StepFrames(2);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(CharacterWalk, AWalkWithoutAnAnimatorStillArrives) {
    StepFrames(1);
    ASSERT_FALSE(character->animator);
    int reached = 0;
    character->GoInside({1.0f, 0.0f, 1.0f}, [&reached] { ++reached; });
    // Waits for the callback and not for the end of moving. If it never comes, the frame limit
    // ends the loop and the count below fails.
    FramesUntil([&reached] { return reached > 0; });
    EXPECT_EQ(reached, 1);
    EXPECT_LT(glm::length(glm::vec3(1.0f, 0.0f, 1.0f) - Position()), 0.05f);
}

TEST_F(CharacterWalk, ThePausedGameHoldsTheWalk) {
    StepFrames(1);
    character->MoveTo({0.0f, 0.0f, 3.0f});
    StepFrames(10);
    const glm::vec3 held = Position();
    const float yaw = Yaw();
    // Frames still run at scale 0 but game time stands still, so the position must stay exactly
    // equal and the walk must neither end nor be dropped.
    Time::setTimeScale(0.0f);
    StepFrames(60);
    EXPECT_EQ(Position(), held);
    EXPECT_EQ(Yaw(), yaw);
    EXPECT_TRUE(Moving());
    Time::setTimeScale(1.0f);
    StepFrames(1);
    EXPECT_GT(Position().z, held.z);
}

TEST_F(CharacterWalk, APathIsWalkedPointByPointWithOneWalkTrigger) {
    Animator* animator = GiveAnimator();
    StepFrames(1);
    const std::vector<Ref<Transform>> path = {Point({0, 0, 2}), Point({2, 0, 2}),
                                              Point({2, 0, -1})};
    // The queue object owns this routine, while the character's own moveRoutine field is left to
    // MoveTo and GoInside.
    const Coroutine walk = controller->StartCoroutine(character->FollowPath(path));
    ASSERT_TRUE(walk.running());

    // The order in which the points come within reach, and the animation at each.
    std::vector<std::size_t> reached;
    std::vector<std::string> states;
    // The path is 2 + 2 + 3 units long, about 210 frames at 2 units/s, so the limit only matters
    // if the walk hangs.
    for (int frame = 0; frame < 2000 && walk.running(); ++frame) {
        StepFrames(1);
        for (std::size_t i = 0; i < path.size(); ++i) {
            const bool near = glm::length(path[i]->position() - Position()) < 0.05f;
            // The character may stay within reach of a point for several frames; only the first of
            // them is recorded. Coming back to a point after another one would be recorded again.
            if (near && (reached.empty() || reached.back() != i)) {
                reached.push_back(i);
                states.push_back(animator->currentStateName());
            }
        }
    }
    EXPECT_FALSE(walk.running());
    EXPECT_EQ(reached, (std::vector<std::size_t>{0, 1, 2}));
    // A "walk" set again at the second or third point would show as WalkAgain.
    EXPECT_EQ(states, (std::vector<std::string>{"Walk", "Walk", "Walk"}))
        << "\"walk\" is set once for the whole path";
    StepFrames(2);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    StepFrames(30);
    EXPECT_LT(glm::length(path.back()->position() - Position()), 0.05f);
}

TEST_F(CharacterWalk, AnEmptyPathEndsAtOnceWhereTheCharacterStands) {
    GiveAnimator();
    StepFrames(1);
    const Coroutine walk = controller->StartCoroutine(character->FollowPath({}));
    // With no point to wait for, the routine runs to its end inside StartCoroutine, before any
    // frame.
    EXPECT_FALSE(walk.running());
    StepFrames(10);
    EXPECT_EQ(Position(), glm::vec3(0.0f));
    EXPECT_FALSE(Moving());
}

// A verdict given while the character still walks to the stop point: the walk inside and the
// path both wait on the same character, and the walk inside calls back at an arrival on the path.
TEST_F(CharacterWalk, AWalkInsideOvertakenByAPathCallsBackOnThePath) {
    StepFrames(1);
    int reached = 0;
    character->GoInside({0.0f, 0.0f, 3.0f}, [&reached] { ++reached; });
    // 20 frames bring the character to about z 0.67, well short of the stop point at 3.
    StepFrames(20);
    const std::vector<Ref<Transform>> path = {Point({-2, 0, 1}), Point({-4, 0, 1})};
    const Coroutine walk = controller->StartCoroutine(character->FollowPath(path));
    EXPECT_EQ(MoveRoutine(), "running") << "the path does not stop the walk inside";

    // Ends at whichever comes first, so the position checked next is the one at which the callback
    // ran.
    FramesUntil([&] { return reached > 0 || !walk.running(); });
    EXPECT_LT(glm::length(path.front()->position() - Position()), 0.05f)
        << "the first arrival is at the path's first point, not at the stop point";
    FramesUntil([&] { return !walk.running(); });
    EXPECT_EQ(reached, 1);
    EXPECT_LT(glm::length(path.back()->position() - Position()), 0.05f);
    StepFrames(10);
    // The arrival at the second point must not call back again.
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(MoveRoutine(), "none");
}

TEST_F(CharacterWalk, APathPointWhoseObjectIsGoneIsPassedOver) {
    StepFrames(1);
    Ref<Transform> gone = Point({5, 0, 5});
    const std::vector<Ref<Transform>> path = {Point({0, 0, 1}), gone, Point({1, 0, 1})};
    // Destroyed at once and before the path starts, so the reference held in the path is already
    // empty when its turn comes.
    DestroyImmediate(gone->gameObject());
    ASSERT_FALSE(gone);
    const Coroutine walk = controller->StartCoroutine(character->FollowPath(path));
    FramesUntil([&] { return !walk.running(); });
    EXPECT_FALSE(walk.running());
    // Standing at the third point shows that the empty one neither ended the path nor held it up.
    EXPECT_LT(glm::length(glm::vec3(1, 0, 1) - Position()), 0.05f);
}

// The names scene data, scripts and the dump use, in declared order, private ones included.
TEST(CharacterAIFields, TheTableNamesEveryFieldInOrderWithItsDefault) {
    // The order is compared as well as the names. The fixture looks up "moving" and "moveRoutine"
    // by these names.
    const std::vector<std::string> expected = {
        "moveSpeed",           "rotationSpeed",     "moveRoutine", "targetPos",  "moving",
        "voiceClip",           "dialogueText",      "Quarantine",  "Safezone",   "Elimination",
        "AudioSourceIdentify", "identifyWithAudio", "animator",    "HealthDown", "InfectionUp",
        "StartingHealth",      "StartingInfection", "Temp",        "canBeZombie"};
    std::vector<std::string> names;
    for (const FieldInfo& field : CharacterAI::StaticType().fields) {
        names.push_back(field.name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(CharacterAI::StaticType().IsA(Behaviour::StaticType()));

    // Built outside a scene, so no Start has run and the values are those of the declarations. The
    // step and turn figures of the walks above rest on the speeds 2 and 5.
    const CharacterAI fresh;
    EXPECT_EQ(fresh.moveSpeed, 2.0f);
    EXPECT_EQ(fresh.rotationSpeed, 5.0f);
    EXPECT_FALSE(fresh.Quarantine || fresh.Safezone || fresh.Elimination);
}

} // namespace
