// Lamps and spots: which of them the renderer takes for a view, and what they light in frames
// drawn offscreen (a wall seen through the opaque, cloth and skinned programs, no sun, no
// ambient light). Pictures land in test-output/ next to the executables.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PointLight.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include "OffscreenFrameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

PointLight* AddLamp(Scene& scene, const std::string& name, glm::vec3 position, float range) {
    GameObject* object = scene.CreateGameObject(name);
    object->transform()->setPosition(position);
    auto* light = object->AddComponent<PointLight>();
    light->range = range;
    return light;
}

std::vector<std::string> Names(const PointLight::Selection& chosen, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(chosen[static_cast<std::size_t>(i)]->name());
    }
    return names;
}

// Lamps along +x from the eye, one a unit farther than the last, each reaching half a unit.
TEST(LocalLightSelection, TakesTheLightsThatReachNearestTheEyeAndOnlyLiveOnes) {
    PlatformRuntime runtime;
    auto scene = std::make_unique<Scene>("Lamps");
    std::vector<PointLight*> lamps;
    for (int i = 1; i <= 11; ++i) {
        lamps.push_back(
            AddLamp(*scene, "L" + std::to_string(i), {static_cast<float>(i), 0, 0}, 0.5f));
    }
    // Far off, but its light reaches past the eye: nothing is nearer than that.
    AddLamp(*scene, "Flood", {30, 0, 0}, 40.0f);
    lamps[1]->setEnabled(false);
    lamps[3]->gameObject()->SetActive(false);
    lamps[4]->intensity = 0.0f;
    lamps[5]->range = 0.0f;
    runtime.StartScene(std::move(scene));

    PointLight::Selection chosen{};
    int count = PointLight::Nearest({0, 0, 0}, chosen);
    EXPECT_EQ(Names(chosen, count),
              (std::vector<std::string>{"Flood", "L1", "L3", "L7", "L8", "L9", "L10", "L11"}));

    // The ninth live light comes in when one of the eight goes out.
    lamps[6]->setEnabled(false);
    lamps[1]->setEnabled(true);
    count = PointLight::Nearest({0, 0, 0}, chosen);
    EXPECT_EQ(Names(chosen, count),
              (std::vector<std::string>{"Flood", "L1", "L2", "L3", "L8", "L9", "L10", "L11"}));

    // Seen from beyond the row, the order turns round.
    count = PointLight::Nearest({12, 0, 0}, chosen);
    EXPECT_EQ(Names(chosen, count),
              (std::vector<std::string>{"Flood", "L11", "L10", "L9", "L8", "L3", "L2", "L1"}));
}

class LocalLightFrame : public OffscreenFrameTest {};

// The camera looks along +z at a grey wall one unit past the origin; the lamp or spot stands
// in front of it. Points are on the wall, `x` units right of the middle.
TEST_F(LocalLightFrame, ALightBrightensTheWallWithinItsRangeAndConeOnly) {
    auto scene = std::make_unique<Scene>("LocalLights");
    GameObject* eye = scene->CreateGameObject("Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 0, -3});
    Camera* camera = eye->AddComponent<Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
    // A sun that gives nothing, so that only the local light is seen.
    auto* sun = scene->CreateGameObject("Sun")->AddComponent<Light>();
    sun->intensity = 0.0f;
    sun->ambientColor = sun->groundAmbient = {0, 0, 0, 1};
    sun->shadowDistance = 0.0f;

    const glm::vec3 wallAt(0, 0, 1);
    const glm::vec4 grey(0.8f, 0.8f, 0.8f, 1);
    struct Surface {
        const char* name;
        GameObject* object;
    };
    std::vector<Surface> surfaces;
    for (ShaderKind kind : {ShaderKind::Standard, ShaderKind::Cloth}) {
        GameObject* wall =
            scene->CreateGameObject(kind == ShaderKind::Cloth ? "ClothWall" : "Wall");
        wall->transform()->setPosition(wallAt);
        wall->transform()->setLocalScale(glm::vec3(8.0f));
        auto* mesh = wall->AddComponent<MeshRenderer>();
        mesh->setMesh(Assets::Load<Mesh>("Quad"));
        mesh->setSharedMaterial(std::make_shared<Material>(kind, grey));
        surfaces.push_back({kind == ShaderKind::Cloth ? "cloth" : "opaque", wall});
    }
    // The same wall through the skinned program: one bone where the wall stands.
    auto skinnedQuad = std::make_shared<Mesh>(Mesh::Quad());
    skinnedQuad->boneIndices.assign(skinnedQuad->vertices.size(), glm::u8vec4(0));
    skinnedQuad->boneWeights.assign(skinnedQuad->vertices.size(), glm::vec4(1, 0, 0, 0));
    skinnedQuad->bindPoses = {glm::mat4(1.0f)};
    skinnedQuad->MarkModified();
    GameObject* skinnedWall = scene->CreateGameObject("SkinnedWall");
    Transform* bone = scene->CreateGameObject("Bone", skinnedWall->transform())->transform();
    bone->setPosition(wallAt);
    bone->setLocalScale(glm::vec3(8.0f));
    auto* skinned = skinnedWall->AddComponent<SkinnedMeshRenderer>();
    skinned->setMesh(skinnedQuad);
    skinned->bones = {Ref<Transform>(bone)};
    skinned->setSharedMaterial(std::make_shared<Material>(ShaderKind::Standard, grey));
    surfaces.push_back({"skinned", skinnedWall});

    GameObject* lamp = scene->CreateGameObject("Lamp");
    auto* light = lamp->AddComponent<PointLight>();
    light->color = {1, 1, 1, 1};
    light->intensity = 2.0f;
    runtime.StartScene(std::move(scene));

    struct Seen {
        float x;
        bool lit;
    };
    struct Case {
        const char* name;
        glm::vec3 position;
        float yaw; // degrees; 0 shines along +z, at the wall
        float spotAngle;
        float range;
        bool enabled;
        bool active;
        std::vector<Seen> seen;
    };
    const std::vector<Case> cases = {
        // Half a unit before the wall: 1.1 units to x = 1, 2.1 to x = 2.
        {"lamp", {0, 0, 0.5f}, 0, 0, 1.5f, true, true, {{0, true}, {1, true}, {2, false}}},
        {"lamp_far", {0, 0, 0.5f}, 0, 0, 0.4f, true, true, {{0, false}}},
        // 1.5 units before the wall in a 40 degree cone: lit 0.55 units round the middle.
        {"spot", {0, 0, -0.5f}, 0, 40, 4, true, true, {{0, true}, {1, false}, {-1, false}}},
        {"spot_wide", {0, 0, -0.5f}, 0, 120, 4, true, true, {{0, true}, {1, true}}},
        {"spot_180", {0, 0, -0.5f}, 180, 180, 4, true, true, {{0, true}, {1, true}}},
        {"spot_turned_away", {0, 0, -0.5f}, 180, 40, 4, true, true, {{0, false}}},
        {"lamp_disabled", {0, 0, 0.5f}, 0, 0, 1.5f, false, true, {{0, false}, {1, false}}},
        {"lamp_inactive", {0, 0, 0.5f}, 0, 0, 1.5f, true, false, {{0, false}, {1, false}}},
    };
    auto at = [&](const FrameImage& image, float x) {
        const glm::vec3 p = camera->WorldToScreenPoint(wallAt + glm::vec3(x, 0, 0));
        const std::uint8_t* c = image.At(static_cast<int>(p.x), static_cast<int>(p.y));
        return std::max({c[0], c[1], c[2]}) / 255.0f;
    };
    for (const Surface& surface : surfaces) {
        for (const Surface& other : surfaces) {
            other.object->SetActive(&other == &surface);
        }
        for (const Case& c : cases) {
            lamp->transform()->setPosition(c.position);
            lamp->transform()->setRotation(glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0)));
            light->spotAngle = c.spotAngle;
            light->range = c.range;
            light->setEnabled(c.enabled);
            lamp->SetActive(c.active);
            const std::string name = std::string("local_light_") + surface.name + "_" + c.name;
            const FrameImage image = DrawFrame(name);
            for (const Seen& s : c.seen) {
                const float value = at(image, s.x);
                if (s.lit) {
                    EXPECT_GT(value, 0.15f) << name << " at x = " << s.x;
                } else {
                    EXPECT_LT(value, 0.02f) << name << " at x = " << s.x;
                }
            }
            if (std::string(c.name) == "lamp") {
                EXPECT_GT(at(image, 0), at(image, 1) + 0.1f) << name << ": it fades with distance";
            }
        }
    }
}

} // namespace
