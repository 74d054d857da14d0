// Transforms in the game's conventions: Euler angles, parenting, look rotation, interpolation.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Checks each component by itself and names the one that is off. The tolerance is absolute, in
// whatever unit the vector has: world units for positions, degrees for angles.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// A quaternion and its negative are the same rotation, hence the absolute value. For unit
// quaternions the limit lets through a difference of about half a degree: 2 * acos(1 - 0.00001) is
// roughly 0.009 radians.
bool SameRotation(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

TEST(Rotation, AxesFollowTheGameConventions) {
    // +z forward, positive yaw turns +z toward +x, positive pitch looks down.
    ExpectNear(Rotation::FromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(Rotation::FromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    ExpectNear(Rotation::FromEuler({0, 0, 90}) * glm::vec3(0, 1, 0), {-1, 0, 0});
}

// Any angles may be set, but they are read back wrapped: -117.35 + 360 = 242.65, and 725 - 720 =
// 5. A pitch past the vertical comes back as its mirror, 100 as 80, with yaw and roll turned by
// 180.
TEST(Rotation, LocalEulerAnglesReadBackInZeroTo360) {
    struct Case {
        glm::vec3 set;
        glm::vec3 read;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, -117.35f, 0}, {0, 242.65f, 0}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 725, 0}, {0, 5, 0}},
        {{89, 45, 0}, {89, 45, 0}},
        {{100, 0, 0}, {80, 180, 180}}, // the same rotation, read the other way round
    };
    for (const Case& c : cases) {
        const glm::vec3 read = Rotation::ToEuler(Rotation::FromEuler(c.set));
        // Looser than the default, since the angles have been through a float quaternion and back.
        ExpectNear(read, c.read, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            // Checked without tolerance, because the comparison above would accept a tiny negative
            // angle in place of 0.
            EXPECT_GE(read[i], 0.0f);
            EXPECT_LT(read[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Rotation::FromEuler(read), Rotation::FromEuler(c.set)));
    }
}

// At a pitch of 90 or -90 degrees, yaw and roll turn about the same axis, so many pairs of angles
// give one rotation. The test therefore compares rotations and not the angles read.
TEST(Rotation, StraightUpOrDownStillRoundTrips) {
    for (const glm::vec3 e : {glm::vec3(90, 30, 0), glm::vec3(-90, 30, 0), glm::vec3(90, 0, 40)}) {
        const glm::quat q = Rotation::FromEuler(e);
        EXPECT_TRUE(SameRotation(Rotation::FromEuler(Rotation::ToEuler(q)), q));
    }
}

TEST(Rotation, LookRotationFacesAlongAndKeepsUp) {
    // The direction is not of unit length, so this also shows that the caller need not normalize
    // it.
    const glm::quat q = Rotation::LookRotation({1, 0, 1});
    ExpectNear(q * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1)));
    ExpectNear(q * glm::vec3(0, 1, 0), {0, 1, 0});
    // A zero direction points nowhere and gives the identity; glm's constructor takes w first.
    EXPECT_TRUE(SameRotation(Rotation::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0)));
    // Straight up has no unique up; the forward must still be right.
    ExpectNear(Rotation::LookRotation({0, 5, 0}) * glm::vec3(0, 0, 1), {0, 1, 0});
}

// Between yaw 10 and yaw 350 the short way is 20 degrees through 0, so the middle is 0; the long
// way would give 180. Factors below 0 or above 1 stop at the ends.
TEST(Rotation, SlerpIsClampedAndTakesTheShortWay) {
    const glm::quat a = Rotation::FromEuler({0, 10, 0});
    const glm::quat b = Rotation::FromEuler({0, 350, 0});
    EXPECT_NEAR(Rotation::ToEuler(Rotation::Slerp(a, b, 0.5f)).y, 0.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(Rotation::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Rotation::Slerp(a, b, 2.0f), b));
}

class Parenting : public ::testing::Test {
protected:
    // The parent is moved, turned and scaled, so a conversion that leaves out one of the three
    // gives a wrong number. The child starts 4 units along world z from it.
    void SetUp() override {
        parent = scene.CreateGameObject("Parent")->transform();
        child = scene.CreateGameObject("Child")->transform();
        parent->setPosition({10, 0, 0});
        parent->setLocalEulerAngles({0, 90, 0});
        parent->setLocalScale({2, 2, 2});
        child->setPosition({10, 0, 4});
    }
    // Declared before the scene, so it is destroyed after it.
    PlatformRuntime runtime;
    Scene scene{"Test"};
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

// The local scale has to become a half for the world scale to stay 1 under a parent scaled by 2.
TEST_F(Parenting, KeepingTheWorldPoseRewritesTheLocalOne) {
    child->SetParent(parent, true);
    ExpectNear(child->position(), {10, 0, 4});
    ExpectNear(child->localPosition(), {-2, 0, 0}); // 4 ahead in the world = 2 to the left, /2
    ExpectNear(child->lossyScale(), {1, 1, 1});
    ExpectNear(child->forward(), {0, 0, 1});
    EXPECT_EQ(parent->childCount(), 1);
    EXPECT_EQ(scene.roots().size(), 1u);
}

// The local (10, 0, 4) is scaled to (20, 0, 8), turned by 90 degrees to (8, 0, -20) and moved by
// the parent's 10 to (18, 0, -20).
TEST_F(Parenting, ResettingTheWorldPoseKeepsTheLocalOne) {
    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), {10, 0, 4});
    ExpectNear(child->position(), {10 + 8, 0, -20}); // turned by the parent, scaled by 2
    ExpectNear(child->forward(), {1, 0, 0});

    // Without a parent the child is a root of the scene again, and stays where the parent had
    // carried it.
    child->SetParent(nullptr, true);
    ExpectNear(child->position(), {18, 0, -20});
    EXPECT_EQ(scene.roots().size(), 2u);
}

// The second call would close a loop. It is refused and leaves both links as they were.
TEST_F(Parenting, AnObjectCannotBecomeItsOwnDescendant) {
    child->SetParent(parent);
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
}

// Which transforms count their changes on the run: those of objects in a running scene, also
// one more transform added to such an object, and none outside a scene or before it starts.
TEST(TransformChanges, CountOnlyInARunningSceneAndListEachMovedOnce) {
    PlatformRuntime runtime;
    auto owned = std::make_unique<Scene>("Changes");
    // Taken before the pointer is moved into the runtime; the scene itself stays at the same
    // address.
    Scene& scene = *owned;
    Transform* built = scene.CreateGameObject("Built")->transform();
    GameObject loose("Loose");
    ChangeCounters& changes = runtime.changes();

    // Later checks compare with a count taken just before, so the counter need not start at zero.
    const std::uint64_t atStart = changes.transforms;
    built->setLocalPosition({1, 0, 0}); // the scene does not run yet
    loose.transform()->setLocalPosition({1, 0, 0});
    EXPECT_EQ(changes.transforms, atStart);

    runtime.StartScene(std::move(owned));
    GameObject* made = scene.CreateGameObject("Made");
    auto* extra = made->AddComponent<Transform>();
    changes.logMoves = true;
    std::vector<const Transform*> moved;
    // Empties the list of whatever making the objects put there, so the next take holds the loop's
    // moves alone.
    changes.TakeMoved(moved);

    struct Case {
        const char* what;
        Transform* transform;
        bool counts;
    };
    const Case cases[] = {
        {"built before the start", built, true},
        {"made while running", made->transform(), true},
        {"a second transform of a running object", extra, true},
        {"an object outside any scene", loose.transform(), false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = changes.transforms;
        c.transform->setLocalPosition({2, 0, 0});
        c.transform->setLocalScale({2, 2, 2});
        // Two setters count as two changes, while the list taken after the loop names each moved
        // transform once, in the order of their first moves.
        EXPECT_EQ(changes.transforms, before + (c.counts ? 2 : 0)) << c.what;
    }
    changes.TakeMoved(moved);
    EXPECT_EQ(moved, (std::vector<const Transform*>{built, made->transform(), extra}));
    built->setLocalPosition({3, 0, 0});
    changes.TakeMoved(moved);
    EXPECT_EQ(moved, (std::vector<const Transform*>{built})); // a new round lists it again
}

} // namespace
