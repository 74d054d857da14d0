// The zone cameras and the guard desk's monitors as a level loads them: which camera feeds which
// monitor, what each camera looks at, and what the guard sees of the desk from the start.
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/WorldText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Zone {
    const char* camera;
    const char* monitor;
    const char* label;
    float doorX; // the zone door in the far wall, z = 8.15; the yard lies beyond it
};
// Left to right as the guard sees the doors, and so the monitors too.
constexpr Zone kZones[] = {
    {"SafeZoneCamera", "SafeMonitor", "SAFE", -4.5f},
    {"QuarantineCamera", "QuarantineMonitor", "QUARANTINE", 0.0f},
    {"EliminationCamera", "EliminationMonitor", "ELIMINATION", 4.5f},
};
constexpr float kWallZ = 8.15f;
constexpr float kYardEndZ = 14.35f;
constexpr float kYardHalfWidth = 2.1f;

class ZoneMonitors : public RuntimeFixture {
protected:
    void SetUp() override {
        Screen::SetSize(1280, 720);
        std::string error;
        scene = SceneLoader::LoadFile(Assets::Root() + "/scenes/Level3.json", error);
        ASSERT_TRUE(scene) << error;
    }

    GameObject* Find(const std::string& path) const {
        GameObject* object = scene->FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        return object;
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(ZoneMonitors, EachCameraWaitsOffAndFeedsItsOwnMonitorFromInsideItsYard) {
    std::set<const Texture*> pictures;
    for (const Zone& zone : kZones) {
        SCOPED_TRACE(zone.camera);
        GameObject* eye = Find(std::string("CheckpointRoom/ZoneMonitors/") + zone.camera);
        const std::string monitor =
            std::string("CheckpointRoom/ZoneMonitors/DeskMonitors/") + zone.monitor;
        GameObject* screen = Find(monitor + "/Screen");
        GameObject* label = Find(monitor + "/Label");
        ASSERT_TRUE(eye && screen && label);

        EXPECT_FALSE(eye->activeSelf()) << "a monitor stays dark until its camera is switched on";
        const Camera* camera = eye->GetComponent<Camera>();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->targetTexture, nullptr);
        pictures.insert(camera->targetTexture.get());
        const auto* renderer = screen->GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->sharedMaterial());
        EXPECT_EQ(renderer->sharedMaterial()->texture(), camera->targetTexture);
        ASSERT_NE(label->GetComponent<WorldText>(), nullptr);
        EXPECT_EQ(label->GetComponent<WorldText>()->text, zone.label);

        // Mounted over its own yard, beyond the wall, and the yard fills the view.
        const glm::vec3 at = eye->transform()->position();
        EXPECT_GT(at.z, kWallZ);
        EXPECT_LT(std::abs(at.x - zone.doorX), kYardHalfWidth);
        for (const float z : {10.0f, (kWallZ + kYardEndZ) * 0.5f, kYardEndZ - 0.5f}) {
            const glm::vec3 v = camera->WorldToViewportPoint({zone.doorX, 0.0f, z});
            EXPECT_GT(v.z, 0.0f) << z;
            EXPECT_GT(v.x, 0.3f) << z;
            EXPECT_LT(v.x, 0.7f) << z;
            EXPECT_GT(v.y, 0.0f) << z;
            EXPECT_LT(v.y, 1.0f) << z;
        }
    }
    EXPECT_EQ(pictures.size(), 3u) << "each camera has a picture of its own";
}

TEST_F(ZoneMonitors, TheGuardSeesAllThreeFacingHimInTheDoorsOrderWhenLookingAtTheDesk) {
    GameObject* head = Find("PlayerRig/Camera");
    GameObject* desk = Find("CheckpointRoom/GuardPost/Desk");
    ASSERT_TRUE(head && desk);
    Camera* view = head->GetComponent<Camera>();
    ASSERT_NE(view, nullptr);
    head->transform()->LookAt(desk->transform()->position());
    const glm::vec3 eye = head->transform()->position();

    float lastX = -1.0f;
    for (const Zone& zone : kZones) {
        SCOPED_TRACE(zone.monitor);
        GameObject* screen = Find(std::string("CheckpointRoom/ZoneMonitors/DeskMonitors/") +
                                  zone.monitor + "/Screen");
        ASSERT_NE(screen, nullptr);
        const Transform& t = *screen->transform();
        const glm::vec3 centre = t.position();
        const glm::vec3 v = view->WorldToViewportPoint(centre);
        EXPECT_GT(v.z, 0.0f);
        EXPECT_GT(v.x, 0.05f);
        EXPECT_LT(v.x, 0.95f);
        EXPECT_GT(v.y, 0.05f);
        EXPECT_LT(v.y, 0.95f);
        EXPECT_GT(v.x, lastX) << "left to right as the zone doors";
        lastX = v.x;
        // A quad shows its front along -z: it must turn to the guard, not away or edge on.
        const glm::vec3 front = -t.forward();
        EXPECT_GT(glm::dot(front, glm::normalize(eye - centre)), 0.7f);
        // Big enough to make out a person in the yard: a few dozen pixels wide at least.
        const float halfWidth = t.lossyScale().x * 0.5f;
        const float wide = view->WorldToScreenPoint(centre + t.right() * halfWidth).x -
                           view->WorldToScreenPoint(centre - t.right() * halfWidth).x;
        EXPECT_GT(wide, 48.0f);
    }
}

} // namespace
