/*
 * Walks a character controller through small worlds of boxes and checks where it ends up, whether
 * it is grounded and what it touched. Each test builds its boxes and a player in the fixture's
 * scene, then calls Walk once per frame, which steps the runtime and moves the player by a speed
 * plus a fall speed the fixture keeps itself. The grounded state left by one move decides the fall
 * speed of the next, so the order of step and move matters. Tests that try several worlds start a
 * new scene for each and fetch the scene pointer again.
 */
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = -9.81f;

// A 100 x 100 floor with its top at y = 0 and a controller standing at `start`, driven the way
// game code drives one: a horizontal velocity plus gravity it integrates itself.
class WalkingWorld : public ::testing::Test {
protected:
    WalkingWorld() {
        Debug::SetEchoToConsole(false);
        runtime.StartScene(std::make_unique<Scene>("Walking"));
        scene = runtime.activeScene();
    }

    // The center is in world space and the size is the full extent, so the top face lies at
    // center.y + size.y / 2.
    BoxCollider* Box(const std::string& name, glm::vec3 center, glm::vec3 size) {
        GameObject* object = scene->CreateGameObject(name);
        object->transform()->setPosition(center);
        auto* box = object->AddComponent<BoxCollider>();
        box->setSize(size);
        return box;
    }

    void Floor() { Box("Floor", {0, -0.5f, 0}, {100, 1, 100}); }

    CharacterController* Controller(glm::vec3 feet) {
        GameObject* object = scene->CreateGameObject("Player");
        object->transform()->setPosition(feet);
        auto* controller = object->AddComponent<CharacterController>();
        // Raising the capsule's center by 1 puts its bottom at the object's position, so that
        // position can be read as the feet.
        controller->setCenter({0, 1, 0});
        return controller;
    }

    // One frame of walking at `speed` (units per second, horizontal) under gravity.
    void Walk(CharacterController& controller, glm::vec3 speed) {
        runtime.Step(kDt);
        // On the ground the speed stays at a small -1, which keeps pressing the controller onto
        // the floor so that the next Move finds it again. In the air each frame adds -9.81 / 60,
        // about -0.16.
        fallSpeed_ = controller.isGrounded() ? -1.0f : fallSpeed_ + kGravity * kDt;
        controller.Move((speed + glm::vec3(0, fallSpeed_, 0)) * kDt);
    }

    glm::vec3 Feet(const CharacterController& controller) const {
        return controller.transform()->position();
    }

    PlatformRuntime runtime;
    Scene* scene = nullptr;
    // Kept between frames and not reset when a test moves the player back or starts a new scene.
    // The first grounded frame sets it to -1.
    float fallSpeed_ = 0.0f;
};

TEST_F(WalkingWorld, StandsOnTheFloorAGapOfSkinAbove) {
    Floor();
    // Starts half a unit up, so it has to fall and land before the checks.
    CharacterController* player = Controller({0, 0.5f, 0});
    for (int i = 0; i < 60; ++i) {
        Walk(*player, {0, 0, 0});
    }
    EXPECT_TRUE(player->isGrounded());
    EXPECT_TRUE(HasFlag(player->collisionFlags(), CollisionFlags::Below));
    EXPECT_NEAR(Feet(*player).y, player->skinWidth(), 0.01f);
    for (int i = 0; i < 60; ++i) {
        Walk(*player, {3, 0, 0});
        // Checked in every frame, since a controller that flickers between grounded and falling
        // could still pass a check at the end.
        ASSERT_TRUE(player->isGrounded()) << "frame " << i;
    }
    // 60 frames at 3 units per second make 3 units.
    EXPECT_NEAR(Feet(*player).x, 3.0f, 0.05f);
    EXPECT_NEAR(player->velocity().x, 3.0f, 0.05f);
    EXPECT_NEAR(Feet(*player).y, player->skinWidth(), 0.01f);
}

TEST_F(WalkingWorld, SlidesAlongAWallItRunsIntoAndNeverPassesIt) {
    Floor();
    Box("Wall", {3, 2, 0}, {0.2f, 4, 100}); // its face at x = 2.9
    CharacterController* player = Controller({0, 0, 0});
    const glm::vec3 directions[] = {{9, 0, 0}, {6.4f, 0, 6.4f}};
    for (glm::vec3 speed : directions) {
        SCOPED_TRACE(speed.z);
        player->transform()->setPosition({0, 0, 0});
        for (int i = 0; i < 240; ++i) {
            Walk(*player, speed);
            // Checked in every frame, because a move that enters the wall and is pushed out again
            // would not show in the final position.
            ASSERT_LE(Feet(*player).x + player->radius(), 2.9f + 1e-3f) << "frame " << i;
        }
        EXPECT_NEAR(Feet(*player).x + player->radius(), 2.9f - player->skinWidth(), 0.01f);
        EXPECT_TRUE(HasFlag(player->collisionFlags(), CollisionFlags::Sides));
        // Along the wall it keeps the part of its speed that does not push into it.
        EXPECT_NEAR(Feet(*player).z, speed.z * 4.0f, 0.1f);
    }
}

TEST_F(WalkingWorld, WalksOffALedgeAndFalls) {
    Box("Ledge", {-5, -0.5f, 0}, {10, 1, 10}); // top at 0, edge at x = 0
    CharacterController* player = Controller({-2, 0, 0});
    for (int i = 0; i < 30; ++i) {
        Walk(*player, {0, 0, 0});
    }
    ASSERT_TRUE(player->isGrounded());
    // At 4 units per second it covers the 2 units to the edge in half a second, which leaves about
    // as long for the fall. The bounds below are loose for that reason.
    for (int i = 0; i < 60; ++i) {
        Walk(*player, {4, 0, 0});
    }
    EXPECT_FALSE(player->isGrounded());
    EXPECT_LT(Feet(*player).y, -1.0f);
    EXPECT_LT(player->velocity().y, -3.0f);
    EXPECT_GT(Feet(*player).x, 1.0f);
}

TEST_F(WalkingWorld, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    // The heights lie on both sides of the controller's default step offset, which the test leaves
    // unchanged.
    for (const Case c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.45f, false}}) {
        SCOPED_TRACE(c.height);
        Floor();
        Box("Step", {5, c.height / 2, 0}, {6, c.height, 6}); // its face at x = 2
        CharacterController* player = Controller({0, 0, 0});
        // The slow pace matters: at 1 unit per second a move is under 0.02 long, and the step has
        // to be climbed with so little forward motion too.
        for (const float speed : {1.0f, 4.0f}) {
            player->transform()->setPosition({0, 0, 0});
            // Four units: onto the middle of the step, or against it.
            for (int i = 0; i < static_cast<int>(4.0f / speed / kDt); ++i) {
                Walk(*player, {speed, 0, 0});
            }
            if (c.climbs) {
                EXPECT_GT(Feet(*player).x, 3.0f) << speed;
                EXPECT_NEAR(Feet(*player).y, c.height + player->skinWidth(), 0.02f) << speed;
            } else {
                EXPECT_LT(Feet(*player).x + player->radius(), 2.0f) << speed;
                EXPECT_NEAR(Feet(*player).y, player->skinWidth(), 0.02f) << speed;
            }
            EXPECT_TRUE(player->isGrounded());
        }
        // The new scene replaces the old one with its floor, step and player, so the next case
        // does not meet them, and the old player pointer must not be used after this.
        runtime.StartScene(std::make_unique<Scene>("Walking"));
        scene = runtime.activeScene();
    }
}

TEST_F(WalkingWorld, SlopesWithinTheLimitHoldItAndSteeperOnesShedIt) {
    for (const float angle : {30.0f, 50.0f}) {
        SCOPED_TRACE(angle);
        const bool walkable = angle < 45.0f;
        Floor();
        // A ramp through (10, 0, 0) rising toward +x.
        Box("Ramp", {10, 0, 0}, {10, 0.2f, 10})->transform()->setEulerAngles({0, 0, angle});
        // At x = 12 the surface is about 1.3 high on the 30 degree ramp and 2.5 on the 50 degree
        // one, so from y = 4 the player lands on top of either.
        CharacterController* player = Controller({12, 4, 0});
        for (int i = 0; i < 180; ++i) {
            Walk(*player, {0, 0, 0});
        }
        // True for both angles: on the steep ramp the three seconds are enough to slide down and
        // stand on the floor.
        EXPECT_TRUE(player->isGrounded());
        if (walkable) {
            EXPECT_NEAR(Feet(*player).x, 12.0f, 1e-3f) << "stands without sliding";
        } else {
            EXPECT_LT(Feet(*player).x, 10.0f) << "slid down to the floor";
        }
        const float before = Feet(*player).x;
        for (int i = 0; i < 60; ++i) {
            Walk(*player, {2, 0, 0});
        }
        if (walkable) {
            // The slope does not shorten the horizontal part: one second at 2 units per second
            // still gives 2 units of x.
            EXPECT_NEAR(Feet(*player).x, before + 2.0f, 0.02f) << "climbs at full pace";
            EXPECT_GT(Feet(*player).y, 2.0f);
        } else {
            EXPECT_LT(Feet(*player).x, 10.0f) << "cannot climb";
        }
        runtime.StartScene(std::make_unique<Scene>("Walking"));
        scene = runtime.activeScene();
    }
}

TEST_F(WalkingWorld, TriggersDoNotBlockIt) {
    Floor();
    // The gate stands across the path from x = 1.75 to 2.25, so the full 4 units are reached only
    // by passing through it.
    Box("Gate", {2, 1, 0}, {0.5f, 2, 4})->setIsTrigger(true);
    CharacterController* player = Controller({0, 0, 0});
    for (int i = 0; i < 60; ++i) {
        Walk(*player, {4, 0, 0});
    }
    EXPECT_NEAR(Feet(*player).x, 4.0f, 0.1f);
}

TEST_F(WalkingWorld, OthersSeeItAsACapsule) {
    Floor();
    CharacterController* player = Controller({0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, player);
    // The ray starts 5 units from the axis and stops at the capsule's side, 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // No step runs between this move and the ray, so Move itself has to update the shape that
    // queries see.
    player->Move({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({-5, 1, 3}, {1, 0, 0}, hit)) << "where it moved to, at once";
    EXPECT_EQ(hit.collider, player);
}

} // namespace
