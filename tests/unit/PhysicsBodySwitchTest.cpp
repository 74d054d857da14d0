// Pushes given in the same frame as a body's switch from kinematic to moving, and the ray hit
// kept in a component's field.
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double kStep = 0.02; // one fixed step per frame

class SwitchedBody : public ::testing::Test {
protected:
    // Each test starts with a 5 kg box at a height of 4, kinematic and already stepped twice, so
    // the switch happens to a body the simulation has been running.
    SwitchedBody() {
        Debug::SetEchoToConsole(false);
        runtime.StartScene(std::make_unique<Scene>("Bodies"));
        scene = runtime.activeScene();
        GameObject* object = scene->CreateGameObject("Zombie");
        object->transform()->setPosition({0, 4, 0});
        object->AddComponent<BoxCollider>();
        body = object->AddComponent<Rigidbody>();
        body->setMass(5.0f);
        body->setIsKinematic(true);
        runtime.Step(kStep);
        runtime.Step(kStep);
    }

    PlatformRuntime runtime;
    Scene* scene = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(SwitchedBody, APushRightAfterLeavingKinematicIsKeptWhateverTheMode) {
    struct Case {
        ForceMode mode;
        glm::vec3 push;
        float expectedDownSpeed; // after one step, gravity included
    };
    // One step of gravity adds 9.81 * 0.02 = 0.196, so both cases should end at about 6.196
    // downward.
    const float gravityStep = 9.81f * static_cast<float>(kStep);
    const Case cases[] = {
        {ForceMode::VelocityChange, {0, -6, 0}, 6.0f + gravityStep},
        {ForceMode::Impulse, {0, -30, 0}, 6.0f + gravityStep}, // 30 N s on 5 kg
    };
    for (const Case& c : cases) {
        // Going back to kinematic clears the speed left by the case before, which the assertion
        // below confirms.
        body->setIsKinematic(true);
        body->transform()->setPosition({0, 4, 0});
        runtime.Step(kStep);
        ASSERT_EQ(body->velocity(), glm::vec3(0.0f));

        body->setIsKinematic(false);
        body->AddForce(c.push, c.mode);
        // The push shows in the velocity before any step. An impulse is divided by the mass, -30 /
        // 5 = -6, and a velocity change is taken as it is.
        EXPECT_NEAR(body->velocity().y, c.push.y / (c.mode == ForceMode::Impulse ? 5.0f : 1.0f),
                    1e-4f)
            << "at once";
        runtime.Step(kStep);
        EXPECT_NEAR(-body->velocity().y, c.expectedDownSpeed, 1e-3f);
        // About 6.196 * 0.02 = 0.124 of fall in one step, so the body has really moved and does
        // not just report a speed.
        EXPECT_LT(body->transform()->position().y, 4.0f - 0.1f);
    }
}

TEST_F(SwitchedBody, AStillKinematicBodyIgnoresThePush) {
    body->setMass(2.0f); // a settings edit that leaves it kinematic
    body->AddForce({0, -6, 0}, ForceMode::VelocityChange);
    runtime.Step(kStep);
    // Exact comparisons fit here: neither the push nor gravity may move a kinematic body at all.
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body->transform()->position().y, 4.0f);
}

TEST(RaycastHitField, ShowsThePointAndDistanceOfAHitAndCannotBeSetFromData) {
    const FieldType& type = FieldTraits<RaycastHit>::Type();
    EXPECT_EQ(type.kind, FieldKind::Opaque);
    RaycastHit hit;
    // A hit that has not been filled in describes itself as "none".
    EXPECT_EQ(type.describe(&hit), "none");

    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Hits"));
    GameObject* wall = runtime.activeScene()->CreateGameObject("Wall");
    wall->transform()->setPosition({0, 0, 3});
    wall->AddComponent<BoxCollider>();
    // The wall's near face is at 3 - 0.5 = 2.5, which gives both the z of the point and the
    // distance. No step runs after the collider is added, so the ray has to find it straight away.
    ASSERT_TRUE(Physics::Raycast({0.25f, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(type.describe(&hit), "(0.25, 0, 2.5) at 2.5");
}

} // namespace
