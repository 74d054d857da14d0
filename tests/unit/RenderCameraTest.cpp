// Camera maths in our left-handed axes: rays through the viewport, world <-> screen points, and
// which camera is the main one and which one draws.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

class CameraMaths : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1280, 720);
        auto scene = std::make_unique<Scene>("Cameras");
        GameObject* object = scene->CreateGameObject("Eye");
        object->transform()->setPosition({1, 2, 3});
        camera = object->AddComponent<Camera>();
        runtime.StartScene(std::move(scene));
        runtime.Step(1.0 / 60);
    }

    PlatformRuntime runtime;
    Camera* camera = nullptr;
};

TEST_F(CameraMaths, ViewportRaysLeaveTheNearPlaneThroughTheirPoint) {
    const float up = std::tan(glm::radians(30.0f)); // half the default 60 degree field of view
    const float side = up * 1280.0f / 720.0f;
    struct Case {
        glm::vec3 viewport;
        glm::vec3 direction; // before normalising
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, {0, 0, 1}}, {{0, 0, 0}, {-side, -up, 1}}, {{1, 1, 0}, {side, up, 1}},
        {{1, 0, 0}, {side, -up, 1}},  {{0, 1, 0}, {-side, up, 1}},
    };
    for (const Case& c : cases) {
        const Ray ray = camera->ViewportPointToRay(c.viewport);
        const glm::vec3 direction = glm::normalize(c.direction);
        ExpectNear(ray.direction, direction);
        // The origin lies on the near plane, 0.3 ahead of the eye along the view.
        ExpectNear(ray.origin, glm::vec3(1, 2, 3) + direction * (0.3f / direction.z));
    }
}

TEST_F(CameraMaths, WorldPointsSurviveTheTripToTheScreenAndBack) {
    camera->transform()->setRotation(Rotation::FromEuler({20, -35, 10}));
    const glm::vec3 points[] = {{1, 2, 13}, {-4, 0, 2}, {3, 5, -1}, {0, 0, 0}};
    int inFront = 0;
    for (const glm::vec3 p : points) {
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        if (screen.z <= camera->nearClipPlane) {
            continue; // behind the camera: no way back through the screen
        }
        ++inFront;
        ExpectNear(camera->ScreenToWorldPoint(screen), p, 2e-3f);
        const Ray ray = camera->ScreenPointToRay(screen);
        const glm::vec3 toPoint = glm::normalize(p - ray.origin);
        ExpectNear(toPoint, ray.direction, 1e-3f);
    }
    // The eye stands at (1, 2, 3) looking roughly along +z: the first two points are ahead of
    // it. Without them the loop above would check nothing.
    EXPECT_EQ(inFront, 2);
}

TEST_F(CameraMaths, RightUpAndAheadLandWhereThePlayerSeesThem) {
    // Turned to face +x, so the camera's right is -z: the screen must follow its transform.
    camera->transform()->setRotation(Rotation::FromEuler({0, 90, 0}));
    const Transform& eye = *camera->transform();
    const glm::vec3 ahead = eye.position() + eye.forward() * 5.0f;
    const glm::vec3 centre = camera->WorldToScreenPoint(ahead);
    ExpectNear(centre, {640, 360, 5});
    EXPECT_GT(camera->WorldToScreenPoint(ahead + eye.right()).x, 640.0f);
    EXPECT_GT(camera->WorldToScreenPoint(ahead + glm::vec3(0, 0, -1)).x, 640.0f);
    EXPECT_GT(camera->WorldToScreenPoint(ahead + glm::vec3(0, 1, 0)).y, 360.0f);
    EXPECT_LT(camera->WorldToScreenPoint(eye.position() - eye.forward()).z, 0.0f);
    ExpectNear(camera->WorldToViewportPoint(ahead), {0.5f, 0.5f, 5});
}

TEST(CameraChoice, MainIsTheFirstTaggedLiveCameraAndTheDeepestDraws) {
    PlatformRuntime runtime;
    auto scene = std::make_unique<Scene>("Cameras");
    auto add = [&](const char* name, const char* tag, float depth) {
        GameObject* object = scene->CreateGameObject(name);
        object->setTag(tag);
        Camera* camera = object->AddComponent<Camera>();
        camera->depth = depth;
        return camera;
    };
    Camera* hidden = add("Hidden", "MainCamera", 5);
    Camera* off = add("Off", "MainCamera", 9);
    Camera* player = add("Player", "MainCamera", 0);
    Camera* map = add("Map", "Untagged", 2);
    hidden->gameObject()->SetActive(false);
    off->setEnabled(false);
    runtime.StartScene(std::move(scene));
    runtime.Step(1.0 / 60);

    EXPECT_EQ(Camera::main(), player);
    EXPECT_EQ(Camera::Rendering(), map);
    map->setEnabled(false);
    EXPECT_EQ(Camera::Rendering(), player);
    player->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::Rendering(), nullptr);
}

TEST(CameraChoice, ACameraWithATargetTextureNeverDrawsTheFrame) {
    PlatformRuntime runtime;
    Screen::SetSize(1000, 1000);
    auto scene = std::make_unique<Scene>("Cameras");
    Camera* player = scene->CreateGameObject("Player")->AddComponent<Camera>();
    Camera* yard = scene->CreateGameObject("Yard")->AddComponent<Camera>();
    yard->depth = 10; // deeper than the player's, which alone would make it draw the frame
    yard->targetTexture = std::make_shared<RenderTexture>(320, 180);
    runtime.StartScene(std::move(scene));
    runtime.Step(1.0 / 60);

    EXPECT_EQ(Camera::Rendering(), player);
    player->setEnabled(false);
    EXPECT_EQ(Camera::Rendering(), nullptr) << "the yard camera still only draws its picture";
    EXPECT_EQ(Camera::allCameras().size(), 1u);

    // Its view has the picture's shape, not the window's.
    EXPECT_EQ(yard->pixelWidth(), 320);
    EXPECT_EQ(yard->pixelHeight(), 180);
    EXPECT_FLOAT_EQ(yard->aspect(), 320.0f / 180.0f);
    ExpectNear(yard->WorldToScreenPoint({0, 0, 4}), {160, 90, 4});
    const float up = std::tan(glm::radians(30.0f));
    ExpectNear(yard->ViewportPointToRay({1, 1, 0}).direction,
               glm::normalize(glm::vec3(up * 320.0f / 180.0f, up, 1)));

    yard->targetTexture = nullptr;
    EXPECT_EQ(Camera::Rendering(), yard);
    EXPECT_EQ(yard->pixelWidth(), 1000);
}

} // namespace
