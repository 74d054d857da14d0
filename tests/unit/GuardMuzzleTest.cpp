// Where the guard's beams and shots start. A ray cast from inside a body does not hit it, so a
// muzzle or fire point held farther ahead of the eye than a body pressed against the guard can
// come would pass through a zombie (or a person) standing that close: the shot or the scan that
// the player aimed is lost.
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace {

// The guard's capsule and a walker's, side by side: the nearest a body's front comes to the
// guard's eye.
constexpr float kNearestBody = 0.35f + 0.35f;

void CollectNamed(Transform* t, const std::string& name, std::vector<Transform*>& out) {
    if (t->gameObject()->name() == name) {
        out.push_back(t);
    }
    for (Transform* child : t->children()) {
        CollectNamed(child, name, out);
    }
}

using GuardMuzzles = RuntimeFixture;

TEST_F(GuardMuzzles, EveryBeamAndShotStartsNearerTheEyeThanABodyCanCome) {
    std::string error;
    ASSERT_TRUE(runtime.LoadBuildList(error)) << error;
    // Level5 hands the guard both the scanner and the gun.
    ASSERT_TRUE(runtime.OpenScene(SceneRequest::ByName("Level5"), error)) << error;
    StepFrames(1);
    GameObject* eye = runtime.activeScene()->FindByPath("PlayerRig/Camera");
    ASSERT_NE(eye, nullptr);
    std::vector<Transform*> starts;
    for (const char* name : {"FirePoint", "BulletSpawn"}) {
        CollectNamed(eye->transform(), name, starts);
    }
    ASSERT_EQ(starts.size(), 6u) << "three devices' fire points and three guns' muzzles";
    const glm::vec3 from = eye->transform()->position();
    const glm::vec3 ahead = eye->transform()->forward();
    for (const Transform* start : starts) {
        const float depth = glm::dot(start->position() - from, ahead);
        EXPECT_GT(depth, 0.0f) << start->parent()->gameObject()->name();
        EXPECT_LT(depth, kNearestBody)
            << start->parent()->gameObject()->name() << "'s " << start->gameObject()->name()
            << " is " << depth << " ahead of the eye";
    }
}

} // namespace
