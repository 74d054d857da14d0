/*
 * Checks when trigger enter and exit hooks run, on which objects and in what order. Small
 * behaviours write the hooks to a shared journal or change the world from inside a hook; the
 * fixture builds a trigger zone at the origin and a walker outside it. A test alters something,
 * usually runs frames, and takes the journal, which also empties it for the next comparison.
 * Enters need a step, while exits caused by switching something off arrive inside that call.
 */
#include "RuntimeFixture.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/Objects.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Writes every trigger hook it receives to one journal, as "Owner: enter Other", so that a
// test can read what happened even to objects destroyed since.
class PhysicsTriggerJournal : public Behaviour {
    REFLECT_COMPONENT(PhysicsTriggerJournal)
public:
    // One list for all instances, kept outside the scenes, so lines outlive their writers. It
    // outlives a test as well, so the fixture empties it.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    void OnTriggerEnter(Collider* other) override {
        Lines().push_back(name() + ": enter " + other->name());
    }
    void OnTriggerExit(Collider* other) override {
        Lines().push_back(name() + ": exit " + other->name());
    }
};

REFLECT_BEGIN(PhysicsTriggerJournal, Behaviour) {}

// Turns away whatever enters: deactivates it from inside the enter hook.
class PhysicsTriggerBouncer : public Behaviour {
    REFLECT_COMPONENT(PhysicsTriggerBouncer)
public:
    // Runs in the middle of the enter report, so the exit it causes comes before the other side
    // has been told of the enter.
    void OnTriggerEnter(Collider* other) override { other->gameObject()->SetActive(false); }
};

REFLECT_BEGIN(PhysicsTriggerBouncer, Behaviour) {}

// Switches its object's collider back on whenever it hears of an exit.
class PhysicsTriggerReviver : public Behaviour {
    REFLECT_COMPONENT(PhysicsTriggerReviver)
public:
    void OnTriggerExit(Collider* /*other*/) override {
        // Runs inside the setEnabled(false) that caused the exit, so the collider is on again when
        // that call returns.
        gameObject()->GetComponent<Collider>()->setEnabled(true);
    }
};

REFLECT_BEGIN(PhysicsTriggerReviver, Behaviour) {}

namespace {

using Lines = std::vector<std::string>;

// The zone spans -1 to 1 on each axis and the walker starts at x = 5, so the two frames run here
// leave the journal empty. Neither has a body: overlap after a move of the transform is enough for
// a report.
class TriggerWorld : public RuntimeFixture {
protected:
    TriggerWorld() : RuntimeFixture(0.02) {
        Debug::SetEchoToConsole(false);
        PhysicsTriggerJournal::Lines().clear();
        NewScene("Triggers");
        GameObject* zone = scene->CreateGameObject("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->setSize({2, 2, 2});
        box->setIsTrigger(true);
        zone->AddComponent<PhysicsTriggerJournal>();
        walker = scene->CreateGameObject("Walker");
        walker->transform()->setPosition({5, 0, 0});
        walker->AddComponent<SphereCollider>();
        walker->AddComponent<PhysicsTriggerJournal>();
        StepFrames(2);
    }

    // Runs frames of 1/50 s: one fixed step each.

    // The journal since the last call.
    Lines Take() {
        Lines lines = PhysicsTriggerJournal::Lines();
        PhysicsTriggerJournal::Lines().clear();
        return lines;
    }

    void MoveWalker(glm::vec3 position) { walker->transform()->setPosition(position); }

    GameObject* walker = nullptr;
};

// Two pairs report in no set order between them.
Lines Sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Within one pair the trigger's side comes first, and tests of a single pair compare in this order
// without sorting.
const Lines kEnter = {"Zone: enter Walker", "Walker: enter Zone"};
const Lines kExit = {"Zone: exit Walker", "Walker: exit Zone"};

TEST_F(TriggerWorld, TransformMovedInAndOutReportsEachChangeOnce) {
    MoveWalker({0.5f, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), kEnter);
    StepFrames(3);
    EXPECT_EQ(Take(), Lines{}) << "staying inside reports nothing";
    MoveWalker({5, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), kExit);
    MoveWalker({-0.5f, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), kEnter) << "re-entry";
}

TEST_F(TriggerWorld, ShapesNotBoxesDecideOverlap) {
    // The sphere's box overlaps the zone's corner, the sphere itself does not.
    MoveWalker({1.35f, 1.35f, 1.35f});
    StepFrames(2);
    EXPECT_EQ(Take(), Lines{});
    // The zone's nearest point is its corner (1, 1, 1). From 1.35 it is 0.35 * sqrt(3), about
    // 0.61, away; from 1.2 about 0.35. The walker's radius lies between the two.
    MoveWalker({1.2f, 1.2f, 1.2f});
    StepFrames(1);
    EXPECT_EQ(Take(), kEnter);
}

TEST_F(TriggerWorld, LeavingTheWorldWhileInsideReportsTheExitAtOnce) {
    MoveWalker({0, 0, 0});
    StepFrames(1);
    Take();
    walker->SetActive(false);
    // No frame has run since SetActive: the exit is reported from within that call. The enter
    // after coming back waits for a step.
    EXPECT_EQ(Take(), kExit) << "deactivated";
    StepFrames(2);
    EXPECT_EQ(Take(), Lines{});
    walker->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(Take(), kEnter) << "back, still inside";

    walker->GetComponent<SphereCollider>()->setEnabled(false);
    EXPECT_EQ(Take(), kExit) << "collider disabled";
    walker->GetComponent<SphereCollider>()->setEnabled(true);
    StepFrames(1);
    Take();

    // Once this has taken effect the walker pointer names nothing, so the rest of the test reads
    // the journal alone.
    Destroy(walker);
    StepFrames(1);
    EXPECT_EQ(Take(), kExit) << "destroyed: both sides hear of it while both are whole";
    StepFrames(2);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(TriggerWorld, AColliderSwitchedBackOnFromItsExitHookStaysInTheWorld) {
    walker->AddComponent<PhysicsTriggerReviver>();
    MoveWalker({0, 0, 0});
    StepFrames(1);
    Take();
    auto* sphere = walker->GetComponent<SphereCollider>();
    sphere->setEnabled(false);
    EXPECT_EQ(Take(), kExit);
    ASSERT_TRUE(sphere->enabled());
    RaycastHit hit;
    // Ignore keeps the zone, whose near face at z = -1 comes first, out of the answer, so the hit
    // shows that the sphere itself is still in the physics world.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, Physics::kInfinity,
                                 Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, sphere);
    StepFrames(1);
    EXPECT_EQ(Take(), kEnter) << "back, still inside";
    sphere->setEnabled(false);
    EXPECT_EQ(Take(), kExit) << "and it leaves again like any other";
}

TEST_F(TriggerWorld, ASideThatNeverHeardTheEnterHearsNoExit) {
    scene->FindByPath("Zone")->AddComponent<PhysicsTriggerBouncer>();
    MoveWalker({0, 0, 0});
    StepFrames(1);
    // The zone hears the enter, its bouncer deactivates the walker, and the zone hears the exit.
    // The walker's journal gets neither, as its enter was still to come.
    EXPECT_EQ(Take(), (Lines{"Zone: enter Walker", "Zone: exit Walker"}));
    EXPECT_FALSE(walker->activeSelf());
}

TEST_F(TriggerWorld, NothingIsReportedWhileTimeStands) {
    Time::setTimeScale(0.0f);
    MoveWalker({0, 0, 0});
    StepFrames(5);
    EXPECT_EQ(Take(), Lines{});
    Time::setTimeScale(1.0f);
    // The move made while time stood is not lost; the first frame at normal scale reports it.
    StepFrames(1);
    EXPECT_EQ(Take(), kEnter);
}

TEST_F(TriggerWorld, ABodysObjectHearsOfItsChildColliders) {
    GameObject* cart = scene->CreateGameObject("Cart");
    cart->transform()->setPosition({0, 10, 0});
    cart->AddComponent<Rigidbody>()->setUseGravity(false);
    cart->AddComponent<PhysicsTriggerJournal>();
    GameObject* wheel = scene->CreateGameObject("Wheel", cart->transform());
    wheel->AddComponent<SphereCollider>();
    wheel->AddComponent<PhysicsTriggerJournal>();
    StepFrames(1);
    Take();

    // The cart has no collider of its own; it hears of the zone as the body above the wheel. The
    // zone hears one enter, for the wheel's collider.
    cart->transform()->setPosition({0, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Lines{"Zone: enter Wheel", "Wheel: enter Zone", "Cart: enter Zone"}));
}

TEST_F(TriggerWorld, AFallingBodyEntersDuringTheStep) {
    GameObject* ball = scene->CreateGameObject("Ball");
    ball->transform()->setPosition({0, 2, 0});
    ball->AddComponent<SphereCollider>()->setRadius(0.25f);
    ball->AddComponent<Rigidbody>();
    // Touching starts at a centre of 1 + 0.25 = 1.25, and 2 - 1.23 leaves it near 0.77, still
    // inside. The ball has no journal, so a single line comes back.
    StepFrames(25); // half a second: it has fallen about 1.2 units, into the zone
    EXPECT_EQ(Take(), (Lines{"Zone: enter Ball"}));
}

// Colliders that never moved are not tested every step; what a trigger found of them must still
// hold, and each way they or the trigger can change must be seen.
TEST_F(TriggerWorld, StillCollidersComeAndGoWithEveryChange) {
    GameObject* post = scene->CreateGameObject("Post");
    post->AddComponent<BoxCollider>()->setSize({0.2f, 0.2f, 0.2f});
    post->AddComponent<PhysicsTriggerJournal>();
    const Lines enterPost = {"Zone: enter Post", "Post: enter Zone"};
    const Lines exitPost = {"Zone: exit Post", "Post: exit Zone"};
    StepFrames(1);
    EXPECT_EQ(Take(), enterPost) << "placed inside";
    MoveWalker({0.5f, 0, 0});
    StepFrames(3);
    EXPECT_EQ(Take(), kEnter) << "the post stays inside while something else comes in";

    GameObject* zone = scene->FindByPath("Zone");
    zone->transform()->setPosition({0, 10, 0});
    StepFrames(1);
    EXPECT_EQ(Sorted(Take()), (Lines{"Post: exit Zone", "Walker: exit Zone", "Zone: exit Post",
                                     "Zone: exit Walker"}))
        << "the trigger moved away";
    zone->transform()->setPosition({0, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Sorted(Take()), (Lines{"Post: enter Zone", "Walker: enter Zone", "Zone: enter Post",
                                     "Zone: enter Walker"}))
        << "and back";

    post->GetComponent<BoxCollider>()->setCenter({0, 5, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), exitPost) << "its shape moved out without a move of its transform";
    post->GetComponent<BoxCollider>()->setCenter({0, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), enterPost);
    // The post's transform has stood still since it was placed, so this move must bring it back
    // under test, and the next one must be seen as well.
    post->transform()->setPosition({0, -5, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), exitPost) << "its first move";
    post->transform()->setPosition({0, 0.5f, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), enterPost) << "and its next";
}

} // namespace
