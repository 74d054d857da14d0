/*
 * Runs rigid bodies through fixed steps of 0.02 s and checks their positions, velocities and ray
 * hits. The fixture spends the one frame that holds no fixed step, so a frame run by a test is one
 * step. Tests build crates, drive them by forces, velocities, kinematic moves or the transform
 * itself, and then step. Some of these changes show at once and others wait for a step, and a body
 * that is inactive or has no finite pose takes no part.
 */
#include "RuntimeFixture.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kStep = 0.02; // one fixed step per frame

class BodyWorld : public RuntimeFixture {
protected:
    BodyWorld() : RuntimeFixture(kStep) {
        Debug::SetEchoToConsole(false);
        NewScene("Bodies");
        StepFrames(1); // the first frame runs no fixed step
    }

    // Builds a unit cube with a collider and a body, its centre at the position. The objects share
    // the name Crate, so tests tell them apart by the returned pointer.
    Rigidbody* Crate(glm::vec3 position, float mass = 1.0f) {
        GameObject* object = scene->CreateGameObject("Crate");
        object->transform()->setPosition(position);
        object->AddComponent<BoxCollider>();
        auto* body = object->AddComponent<Rigidbody>();
        body->setMass(mass);
        return body;
    }
};

// Half a second of fall takes the crate from 5 to about 3.77, at about -4.9 units a second. At
// rest on the floor's top at 0 its centre is half a cube up, at 0.5. The absolute value accepts a
// crate standing on its top or its bottom.
TEST_F(BodyWorld, FallsUnderGravityAndComesToRestOnTheFloor) {
    GameObject* floor = scene->CreateGameObject("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({20, 1, 20});
    Rigidbody* crate = Crate({0, 5, 0});

    StepSeconds(0.5);
    // Free fall: 5 - g t^2 / 2, give or take a step of Bullet's integration.
    EXPECT_NEAR(crate->transform()->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(crate->velocity().y, -9.81f * 0.5f, 0.1f);
    StepSeconds(3.0);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(crate->velocity()), 0.0f, 0.05f);
    EXPECT_NEAR(std::abs(glm::dot(crate->transform()->up(), glm::vec3(0, 1, 0))), 1.0f, 1e-3f);
}

TEST_F(BodyWorld, ChangedGravityReachesSleepingBodies) {
    EXPECT_EQ(Physics::gravity(), glm::vec3(0, -9.81f, 0));
    GameObject* floor = scene->CreateGameObject("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({20, 1, 20});
    Rigidbody* crate = Crate({0, 0.5f, 0});
    StepSeconds(4.0);
    ASSERT_TRUE(crate->IsSleeping());
    // The crate is asleep by now, so the new gravity has to wake it. One second at 5 upwards gives
    // a speed of 5 and a rise of 2.5, from 0.5 to about 3.
    Physics::setGravity({0, 5, 0});
    StepSeconds(1.0);
    EXPECT_NEAR(crate->velocity().y, 5.0f, 0.1f);
    EXPECT_GT(crate->transform()->position().y, 2.5f);
}

TEST_F(BodyWorld, EachForceModeChangesVelocityItsOwnWay) {
    struct Case {
        const char* name;
        ForceMode mode;
        glm::vec3 force;
        float mass;
        glm::vec3 change;
    };
    // With a step of 0.02 and mass 2, Force gives 10 * 0.02 / 2 = 0.1, Acceleration 0.2 whatever
    // the mass, Impulse 10 / 2 = 5 whatever the step, and VelocityChange its own value.
    const float dt = static_cast<float>(kStep);
    const Case cases[] = {
        {"force", ForceMode::Force, {0, 0, 10}, 2, {0, 0, 10 * dt / 2}},
        {"acceleration", ForceMode::Acceleration, {0, 0, 10}, 2, {0, 0, 10 * dt}},
        {"impulse", ForceMode::Impulse, {0, 0, 10}, 2, {0, 0, 5}},
        {"velocity change", ForceMode::VelocityChange, {0, -3, 0}, 2, {0, -3, 0}},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Crates from earlier cases stay in the scene; 5 units between them keep them from
        // touching.
        Rigidbody* crate = Crate({x += 5.0f, 100, 0}, c.mass);
        crate->setUseGravity(false);
        StepFrames(1);
        crate->AddForce(c.force, c.mode);
        StepFrames(1);
        EXPECT_NEAR(glm::distance(crate->velocity(), c.change), 0.0f, 1e-4f);
        StepFrames(1);
        EXPECT_NEAR(glm::distance(crate->velocity(), c.change), 0.0f, 1e-4f)
            << "a force lasts one step";
    }
}

TEST_F(BodyWorld, ADownwardVelocityChangeMovesTheBodyDown) {
    Rigidbody* crate = Crate({0, 10, 0});
    crate->setUseGravity(false);
    crate->AddForce({0, -3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(crate->velocity().y, -3.0f, 1e-5f) << "at once";
    StepSeconds(1.0);
    EXPECT_NEAR(crate->transform()->position().y, 7.0f, 0.01f);
}

TEST_F(BodyWorld, KinematicMovePositionArrivesAtTheNextStepAndPushes) {
    Rigidbody* lift = Crate({0, 0, 0});
    lift->setIsKinematic(true);
    Rigidbody* ball = Crate({0, 0, 2});
    ball->setUseGravity(false);
    StepFrames(1);

    // The target waits for the next step. After it the lift's near face is at 0.5 - 0.5 = 0, hence
    // 5 from z = -5, and its far face at 1 has not reached the ball's at 1.5.
    lift->MovePosition({0, 0, 0.5f});
    EXPECT_EQ(lift->transform()->position(), glm::vec3(0, 0, 0)) << "not before the step";
    StepFrames(1);
    EXPECT_NEAR(glm::distance(lift->transform()->position(), glm::vec3(0, 0, 0.5f)), 0.0f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);

    // Driven into the crate it pushes it away, and is not pushed back.
    for (int i = 0; i < 25; ++i) {
        // 25 targets 0.1 apart end at 0.5 + 2.5 = 3. The lift's front is then at 3.5, so a ball
        // pushed clear has its centre near 4; 3.9 leaves room for slight overlap.
        lift->MovePosition({0, 0, 0.5f + 0.1f * (i + 1)});
        StepFrames(1);
    }
    EXPECT_NEAR(lift->transform()->position().z, 3.0f, 1e-4f);
    EXPECT_GT(ball->transform()->position().z, 3.9f);
}

TEST_F(BodyWorld, SettingTheTransformTeleportsADynamicBody) {
    Rigidbody* crate = Crate({0, 10, 0});
    StepSeconds(0.2);
    const float speed = crate->velocity().y;
    // The crate falls at about 2 units a second by now, so the one step after the move costs it
    // about 0.04 in height, within the 19.9 bound.
    crate->transform()->setPosition({5, 20, 0});
    StepFrames(1);
    EXPECT_NEAR(crate->transform()->position().x, 5.0f, 1e-4f);
    EXPECT_GT(crate->transform()->position().y, 19.9f);
    EXPECT_LT(crate->velocity().y, speed) << "it keeps falling, faster";
}

TEST_F(BodyWorld, OutOfTheWorldABodyKeepsItsVelocityAndIgnoresForces) {
    Rigidbody* crate = Crate({0, 100, 0});
    crate->setUseGravity(false);
    crate->setVelocity({0, 0, 2});
    StepFrames(1);
    crate->gameObject()->SetActive(false);
    EXPECT_NEAR(glm::distance(crate->velocity(), glm::vec3(0, 0, 2)), 0.0f, 1e-4f)
        << "handed back as it left";
    crate->setVelocity({0, 0, -4});
    // The impulse and the move are dropped while the body is out, but the velocity set above is
    // kept: 0.5 s at -4 accounts for the 2 units travelled after the return.
    crate->AddForce({0, 0, 100}, ForceMode::Impulse);
    crate->MovePosition({50, 50, 50});
    EXPECT_EQ(crate->velocity(), glm::vec3(0, 0, -4));
    const glm::vec3 left = crate->transform()->position();
    StepSeconds(0.2);
    EXPECT_EQ(crate->transform()->position(), left) << "nothing moves it while it is out";

    crate->gameObject()->SetActive(true);
    EXPECT_EQ(crate->velocity(), glm::vec3(0, 0, -4)) << "it takes its velocity back in";
    StepSeconds(0.5);
    EXPECT_NEAR(glm::distance(crate->transform()->position(), left + glm::vec3(0, 0, -2)), 0.0f,
                0.01f);
}

TEST_F(BodyWorld, WithoutAFinitePoseABodyIsOutOfTheWorldUntilItHasOne) {
    Debug::ClearCapture();
    Rigidbody* crate = Crate({0, 10, 0});
    crate->setUseGravity(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));

    crate->transform()->setPosition({NAN, 10, 0});
    EXPECT_FALSE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));
    StepSeconds(0.1);
    EXPECT_FALSE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));
    EXPECT_TRUE(Debug::CaptureContains("Rigidbody on 'Crate'"));
    const std::size_t logged = Debug::Captured().size();
    // Another pose that is not finite, so a warning tied to each change would add an entry.
    crate->transform()->setPosition({NAN, 11, 0});
    StepSeconds(0.1);
    EXPECT_EQ(Debug::Captured().size(), logged) << "warned once";

    crate->transform()->setPosition({0, 20, 0});
    ASSERT_TRUE(Physics::Raycast({0, 20, -5}, {0, 0, 1}, hit)) << "back in the world";
    EXPECT_EQ(hit.rigidbody, crate);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    crate->setUseGravity(true);
    StepSeconds(0.5);
    EXPECT_LT(crate->transform()->position().y, 19.0f) << "and moving again";
}

TEST_F(BodyWorld, RescalingABodyResizesAndMovesItsColliders) {
    Rigidbody* crate = Crate({0, 10, 0});
    crate->setUseGravity(false);
    GameObject* lid = scene->CreateGameObject("Lid", crate->transform());
    lid->transform()->setLocalPosition({0, 1, 0});
    lid->AddComponent<BoxCollider>();
    StepSeconds(0.1);

    // The scale reaches the lid's offset too: its centre goes to 10 + 3 = 13. Both boxes now reach
    // 1.5 to each side, hence 5 - 1.5 = 3.5, with no step before the rays.
    crate->transform()->setLocalScale({3, 3, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 13, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Lid");
    EXPECT_EQ(hit.rigidbody, crate);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);

    // Both parts still move with the body.
    crate->setVelocity({0, 0, 1});
    StepSeconds(1.0);
    const float z = crate->transform()->position().z;
    ASSERT_GT(z, 0.9f);
    ASSERT_TRUE(Physics::Raycast({0, 13, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Lid");
    EXPECT_NEAR(hit.distance, 3.5f + z, 1e-3f);
}

} // namespace
