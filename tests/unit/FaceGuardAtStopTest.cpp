// The person who comes to stand on the stop point turns to the guard once and then stands, so
// the guard can walk round to his back; a walking person follows its own way.
#include "game/checkpoint/FaceGuardAtStop.h"
#include "RuntimeFixture.h"
#include "game/checkpoint/CharacterAI.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

namespace {

class StopFacing : public RuntimeFixture {
protected:
    StopFacing() {
        Debug::SetEchoToConsole(false);
        NewScene("Level3");
        GameObject* eye = scene->CreateGameObject("Guard");
        eye->setTag("MainCamera");
        eye->AddComponent<Camera>();
        eye->transform()->setPosition({0, 1.6f, -6});
        GameObject* stop = scene->CreateGameObject("StopPoint");
        zone = stop->AddComponent<BoxCollider>();
        zone->setSize({1.2f, 2, 1.2f});
        zone->setIsTrigger(true);
        stop->AddComponent<FaceGuardAtStop>();
        GameObject* body = scene->CreateGameObject("Tom");
        body->setTag("walkthrough");
        body->transform()->setPosition({0, 0, 0});
        body->transform()->setEulerAngles({0, 90, 0}); // came in from the side
        body->AddComponent<CapsuleCollider>();
        person = body->AddComponent<CharacterAI>();
    }
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            runtime.Step(1.0 / 60);
        }
    }
    float FacingGuard() const { return glm::dot(person->transform()->forward(), {0, 0, -1}); }

    CharacterAI* person = nullptr;
    BoxCollider* zone = nullptr;
};

TEST_F(StopFacing, AStandingPersonTurnsToTheGuardAndAWalkingOneFollowsItsWay) {
    EXPECT_NEAR(FacingGuard(), 0.0f, 1e-4f) << "sideways as it came in";
    Seconds(2.0);
    EXPECT_GT(FacingGuard(), 0.99f);

    // The target lies along +x, at right angles to the guard, so one heading cannot pass for both.
    person->MoveTo({5, 0, 0});
    Seconds(1.0);
    EXPECT_GT(glm::dot(person->transform()->forward(), {1, 0, 0}), 0.9f)
        << "walking off toward +x, not held facing the guard";
}

TEST_F(StopFacing, TheGuardWalksRoundAPersonWhoHasTurnedToHim) {
    Seconds(2.0);
    ASSERT_GT(FacingGuard(), 0.99f);
    Transform* guard = Camera::main()->transform();
    // Round to his right, then behind him: he keeps facing where the guard stood.
    for (const glm::vec3 at : {glm::vec3(1.5f, 1.6f, 0), glm::vec3(0, 1.6f, 1.5f)}) {
        guard->setPosition(at);
        Seconds(1.0);
        EXPECT_GT(FacingGuard(), 0.99f) << "guard at " << at.x << " " << at.z;
    }

    // Sent on and back again, he turns to where the guard stands at his next arrival.
    person->MoveTo({0, 0, 0.3f});
    Seconds(1.0);
    person->MoveTo({0, 0, 0});
    Seconds(3.0);
    EXPECT_GT(glm::dot(person->transform()->forward(), {0, 0, 1}), 0.99f)
        << "turned to the guard behind him";
}

// All of it inside one wide trigger, so that leaving it never explains what is seen: he turns to
// the guard where he stands, walks on along his own way, and at his next stop turns once to where
// the guard is from there, and no more when the guard then walks round him.
TEST_F(StopFacing, InsideTheTriggerAWalkerKeepsItsWayAndEachStopTurnsToTheGuardOnce) {
    zone->setSize({6, 2, 6});
    Seconds(2.0);
    ASSERT_GT(FacingGuard(), 0.99f);

    person->MoveTo({2.5f, 0, 0});
    Seconds(0.75);
    ASSERT_LT(person->transform()->position().x, 2.0f) << "still walking, and inside";
    EXPECT_GT(glm::dot(person->transform()->forward(), {1, 0, 0}), 0.99f)
        << "walking along +x, not pulled round to the guard";

    Seconds(2.5);
    ASSERT_NEAR(person->transform()->position().x, 2.5f, 0.06f);
    const glm::vec3 toGuard = glm::normalize(glm::vec3(-2.5f, 0, -6));
    EXPECT_GT(glm::dot(person->transform()->forward(), toGuard), 0.99f)
        << "turned to the guard as seen from the new stop, not to the old facing";

    Camera::main()->transform()->setPosition({8, 1.6f, 0});
    Seconds(1.0);
    EXPECT_GT(glm::dot(person->transform()->forward(), toGuard), 0.99f)
        << "once: he does not follow the guard round";
}

TEST_F(StopFacing, OnlyPeopleAreTurned) {
    // Changed before the first step, so no step ever runs with the tagged person.
    person->gameObject()->setTag("Untagged");
    Seconds(2.0);
    EXPECT_LT(FacingGuard(), 0.2f);
}

} // namespace
