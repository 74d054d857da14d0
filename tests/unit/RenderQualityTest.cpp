// The graphics quality: the saved choice picks the renderer's preset at once, and each preset
// changes what is drawn: shadows, the size of the 3D picture under a sharp UI, the particles,
// the shadow casters outside the light's view or whose shadow the camera cannot see, and the
// coarse triangles a figure's shadow is drawn with. Pictures go to test-output/.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ShadowMeshSimplifier.h"

#include "OffscreenFrameTest.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

// Draws into the overlay list during the overlay pass, as immediate-mode labels do.
class QualityOverlayPainter : public Behaviour {
    REFLECT_COMPONENT(QualityOverlayPainter)
public:
    void OnGUI() override { paint(FrameDrawLists::Current().overlay); }
    std::function<void(DrawList&)> paint;
};
REFLECT_BEGIN(QualityOverlayPainter, Behaviour) {}

namespace {

const char* const kKey = "QualityLevel";

TEST(QualitySettingsTest, TheSavedChoicePicksThePresetAtOnce) {
    PlatformRuntime runtime;
    EXPECT_EQ(&QualitySettings::Active(), &QualitySettings::Preset(QualitySettings::kMedium))
        << "nothing saved yet";
    // The menu marks High for any stored level other than Low or Medium; so does the renderer.
    const struct {
        int stored;
        int shown;
    } cases[] = {{0, QualitySettings::kLow},   {1, QualitySettings::kMedium},
                 {2, QualitySettings::kHigh},  {7, QualitySettings::kHigh},
                 {-1, QualitySettings::kHigh}, {0, QualitySettings::kLow}};
    for (const auto& c : cases) {
        PlayerPrefs::SetInt(kKey, c.stored);
        EXPECT_EQ(&QualitySettings::Active(), &QualitySettings::Preset(c.shown)) << c.stored;
    }
    PlayerPrefs::SetFloat(kKey, 0.0f);
    EXPECT_EQ(&QualitySettings::Active(), &QualitySettings::Preset(QualitySettings::kMedium))
        << "a float under the key reads as missing";
}

TEST(QualitySettingsTest, EachLevelCostsNoMoreThanTheOneAbove) {
    const QualityPreset& low = QualitySettings::Preset(QualitySettings::kLow);
    const QualityPreset& medium = QualitySettings::Preset(QualitySettings::kMedium);
    const QualityPreset& high = QualitySettings::Preset(QualitySettings::kHigh);
    auto limit = [](int value) { return value < 0 ? 1 << 30 : value; };
    for (const auto& [cheaper, dearer] : {std::pair{&low, &medium}, std::pair{&medium, &high}}) {
        EXPECT_LE(cheaper->shadowMapSize, dearer->shadowMapSize);
        EXPECT_LE(cheaper->shadowDistanceScale, dearer->shadowDistanceScale);
        EXPECT_LE(cheaper->msaaSamples, dearer->msaaSamples);
        EXPECT_LE(cheaper->resolutionScale, dearer->resolutionScale);
        EXPECT_LE(limit(cheaper->maxParticlesPerSystem), limit(dearer->maxParticlesPerSystem));
        EXPECT_LE(limit(cheaper->maxLocalLights), limit(dearer->maxLocalLights));
    }
    EXPECT_EQ(high.shadowTaps, 3);
    EXPECT_EQ(high.resolutionScale, 1.0f);
}

class QualityFrame : public OffscreenFrameTest {
protected:
    void SetUp() override {
        OffscreenFrameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto scene = std::make_unique<Scene>("Quality");
        GameObject* eye = scene->CreateGameObject("Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0, 0, -3});
        camera = eye->AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        runtime.StartScene(std::move(scene));
    }

    GameObject* AddShape(const char* mesh, glm::vec3 position, glm::vec3 scale,
                         std::shared_ptr<Material> material) {
        GameObject* object = runtime.activeScene()->CreateGameObject(mesh);
        object->transform()->setPosition(position);
        object->transform()->setLocalScale(scale);
        auto* shape = object->AddComponent<MeshRenderer>();
        shape->setMesh(Assets::Load<Mesh>(mesh));
        shape->setSharedMaterial(std::move(material));
        return object;
    }

    // One frame at `level` through the runtime with the renderer hooked in; the picture is kept.
    FrameImage Draw(int level, const std::string& name) {
        PlayerPrefs::SetInt(kKey, level);
        return DrawFrame(name);
    }

    Camera* camera = nullptr;
};

TEST_F(QualityFrame, LowDropsTheShadowsTheOthersKeep) {
    AddShape("Quad", {0, 0, 1}, glm::vec3(8.0f),
             std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.8f, 0.8f, 0.8f, 1)));
    AddShape("Cube", {0, 0, 0}, glm::vec3(0.6f),
             std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.9f, 0.1f, 0.1f, 1)));
    // The sun shines along +x and +z, so the cube's shadow falls on the wall to its right.
    GameObject* sun = runtime.activeScene()->CreateGameObject("Sun");
    sun->transform()->setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    sun->AddComponent<Light>()->shadowStrength = 1.0f;
    const glm::vec3 shadowed = camera->WorldToScreenPoint({0.9f, 0, 1});
    const glm::vec3 open = camera->WorldToScreenPoint({-1.5f, 0, 1});
    auto brightness = [](glm::vec3 c) { return c.r + c.g + c.b; };
    for (const int level :
         {QualitySettings::kLow, QualitySettings::kMedium, QualitySettings::kHigh}) {
        const FrameImage image = Draw(level, "quality_shadow_" + std::to_string(level));
        const float inShadow =
            brightness(Pixel(image, static_cast<int>(shadowed.x), static_cast<int>(shadowed.y)));
        const float lit =
            brightness(Pixel(image, static_cast<int>(open.x), static_cast<int>(open.y)));
        if (level == QualitySettings::kLow) {
            EXPECT_NEAR(inShadow, lit, 0.05f) << "no shadow on Low";
        } else {
            EXPECT_LT(inShadow, lit * 0.7f) << "the cube's shadow at level " << level;
        }
    }
}

TEST_F(QualityFrame, LowDrawsTheWorldSmallerButTheUiAtFullSize) {
    // An unlit white slab whose left edge runs down the middle of the screen.
    AddShape("Cube", {1.5f, 0, 0}, glm::vec3(3.0f, 1.0f, 0.1f),
             std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(1, 1, 1, 1)));
    runtime.activeScene()
        ->CreateGameObject("Overlay")
        ->AddComponent<QualityOverlayPainter>()
        ->paint = [](DrawList& overlay) {
        overlay.AddRect({20, 90}, {61, 110}, {1, 1, 1, 1}, nullptr);
    };
    // Across a hard edge a picture drawn at the screen's size without multisampling holds only
    // black and white; one scaled up from fewer pixels blends them at the edge.
    auto greys = [](const FrameImage& image, int y, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            const float r = Pixel(image, x, y).r;
            count += r > 0.05f && r < 0.95f ? 1 : 0;
        }
        return count;
    };
    const int worldRow = kHeight / 2;
    const int uiRow = 100;
    ASSERT_EQ(QualitySettings::Preset(QualitySettings::kMedium).msaaSamples, 0);
    const FrameImage medium = Draw(QualitySettings::kMedium, "quality_edges_medium");
    EXPECT_EQ(greys(medium, worldRow, 0, kWidth), 0);
    EXPECT_EQ(Pixel(medium, kWidth - 10, worldRow), glm::vec3(1)) << "the slab is drawn";

    const FrameImage low = Draw(QualitySettings::kLow, "quality_edges_low");
    EXPECT_GT(greys(low, worldRow, 0, kWidth), 0) << "the world is scaled up";
    EXPECT_EQ(Pixel(low, kWidth - 10, worldRow), glm::vec3(1));
    EXPECT_EQ(greys(low, uiRow, 0, 80), 0) << "the UI is not";
    EXPECT_EQ(Pixel(low, 19, uiRow), glm::vec3(0));
    EXPECT_EQ(Pixel(low, 20, uiRow), glm::vec3(1));
    EXPECT_EQ(Pixel(low, 60, uiRow), glm::vec3(1));
    EXPECT_EQ(Pixel(low, 61, uiRow), glm::vec3(0));
}

TEST_F(QualityFrame, ParticlesThinOutToTheLevelsLimit) {
    auto* system =
        runtime.activeScene()->CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
    system->setStartLifetime(100.0f);
    system->setStartSpeed(0.0f);
    system->Emit(400);
    const int limit = QualitySettings::Preset(QualitySettings::kLow).maxParticlesPerSystem;
    ASSERT_GE(limit, 0);
    ASSERT_LT(limit, 400);
    Draw(QualitySettings::kLow, "quality_particles_low");
    EXPECT_EQ(renderer->stats().particles, limit);
    Draw(QualitySettings::kHigh, "quality_particles_high");
    EXPECT_EQ(renderer->stats().particles, system->particleCount());
}

// A change of quality builds its programs and warms them over the frames that follow: those
// frames show the same picture and count the same draws as a settled one at that quality.
TEST_F(QualityFrame, AQualityChosenAgainDrawsAsBeforeWithoutItsWarmingCounted) {
    const auto grey =
        std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.7f, 0.7f, 0.7f, 1));
    const auto glass =
        std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.2f, 0.4f, 0.9f, 0.5f));
    AddShape("Cube", {-0.6f, 0, 0}, glm::vec3(0.5f), grey);
    AddShape("Sphere", {0.6f, 0, 0}, glm::vec3(0.6f), glass);
    runtime.activeScene()->CreateGameObject("Sun")->AddComponent<Light>();
    // More frames than warming takes parts.
    constexpr int kFrames = 10;
    for (const int level : {QualitySettings::kHigh, QualitySettings::kLow}) {
        const int other =
            level == QualitySettings::kHigh ? QualitySettings::kLow : QualitySettings::kHigh;
        for (int i = 0; i < kFrames; ++i) {
            Draw(level, "quality_rechosen_settling");
        }
        const FrameImage settled = Draw(level, "quality_rechosen_settled");
        const GlRenderer::Stats steady = renderer->stats();
        Draw(other, "quality_rechosen_other");
        for (int i = 0; i < kFrames; ++i) {
            const FrameImage again = Draw(level, "quality_rechosen_again");
            EXPECT_EQ(renderer->stats().drawCalls, steady.drawCalls) << level << ", frame " << i;
            EXPECT_EQ(renderer->stats().triangles, steady.triangles) << level << ", frame " << i;
            EXPECT_EQ(again.pixels, settled.pixels) << level << ", frame " << i;
        }
    }
}

TEST_F(QualityFrame, CastersOutsideTheLightsViewAreNotDrawn) {
    const auto grey =
        std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.7f, 0.7f, 0.7f, 1));
    AddShape("Cube", {0, 0, 0}, glm::vec3(0.5f), grey);
    GameObject* sun = runtime.activeScene()->CreateGameObject("Sun");
    sun->transform()->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    sun->AddComponent<Light>();
    Draw(QualitySettings::kHigh, "quality_casters_near");
    const int near = renderer->stats().drawCalls;
    // Far behind the camera and far beside the shadowed area around it: neither seen nor
    // throwing a shadow anywhere it is seen.
    for (int i = 0; i < 20; ++i) {
        AddShape("Cube", {static_cast<float>(i) * 3.0f - 30.0f, 0, -400}, glm::vec3(0.5f), grey);
    }
    Draw(QualitySettings::kHigh, "quality_casters_far");
    EXPECT_EQ(renderer->stats().drawCalls, near);
    EXPECT_EQ(renderer->stats().culled, 20) << "the far cubes exist and are left out";
}

TEST_F(QualityFrame, CastersWhoseShadowFallsOutOfViewAreNotDrawn) {
    const auto grey =
        std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.7f, 0.7f, 0.7f, 1));
    AddShape("Plane", {0, -1, 2}, glm::vec3(1.0f), grey);
    // The sun shines straight down.
    GameObject* sun = runtime.activeScene()->CreateGameObject("Sun");
    sun->transform()->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    sun->AddComponent<Light>();
    Draw(QualitySettings::kHigh, "quality_shadow_reach_floor");
    const int floorOnly = renderer->stats().drawCalls;
    // Both lie inside the light's box and outside the view: the one above the view throws its
    // shadow onto the floor in sight, the one off to the side onto nothing the camera sees.
    const struct {
        glm::vec3 position;
        int addedDraws;
    } cases[] = {{{0, 3, 1}, 1}, {{10, 0, 2}, 0}};
    for (const auto& c : cases) {
        GameObject* cube = AddShape("Cube", c.position, glm::vec3(0.5f), grey);
        Draw(QualitySettings::kHigh, "quality_shadow_reach");
        EXPECT_EQ(renderer->stats().drawCalls, floorOnly + c.addedDraws) << c.position.x;
        EXPECT_EQ(renderer->stats().culled, 1) << "out of the camera's view";
        cube->SetActive(false);
    }
}

// Every triangle of `indices` names three different vertices of `mesh`.
void ExpectWellFormed(const Mesh& mesh, const std::vector<std::uint32_t>& indices) {
    ASSERT_EQ(indices.size() % 3, 0u);
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_LT(indices[t + k], mesh.vertices.size());
        }
        EXPECT_NE(indices[t], indices[t + 1]);
        EXPECT_NE(indices[t + 1], indices[t + 2]);
        EXPECT_NE(indices[t], indices[t + 2]);
    }
}

TEST(ShadowMeshSimplifierTest, AFineMeshKeepsItsShapeWithFarFewerTriangles) {
    const Mesh sphere = Mesh::Sphere(64, 40);
    constexpr int kCells = 8;
    const std::vector<std::uint32_t> coarse = ShadowMeshSimplifier::Simplify(sphere, kCells);
    ExpectWellFormed(sphere, coarse);
    EXPECT_LT(coarse.size() * 4, sphere.indices.size());
    // The vertices kept still reach out to the sphere's surface all round: within a cell of
    // its box on every side.
    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    for (const std::uint32_t i : coarse) {
        low = glm::min(low, sphere.vertices[i]);
        high = glm::max(high, sphere.vertices[i]);
    }
    const float cell = (sphere.boundsMax().x - sphere.boundsMin().x) / kCells;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(low[axis], sphere.boundsMin()[axis], cell) << axis;
        EXPECT_NEAR(high[axis], sphere.boundsMax()[axis], cell) << axis;
    }
    // The coarse surface is closed as the sphere is: each edge is shared by two triangles
    // that run along it in opposite directions.
    std::multiset<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (std::size_t t = 0; t < coarse.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            edges.insert({coarse[t + k], coarse[t + (k + 1) % 3]});
        }
    }
    int open = 0;
    for (const auto& [from, to] : edges) {
        open += edges.count({to, from}) == 0 ? 1 : 0;
    }
    EXPECT_EQ(open, 0);
}

TEST(ShadowMeshSimplifierTest, WhatCannotGainKeepsItsOwnTriangles) {
    const Mesh cube = Mesh::Cube();
    EXPECT_EQ(ShadowMeshSimplifier::Simplify(cube, 8), cube.indices) << "already coarse";
    const Mesh sphere = Mesh::Sphere();
    EXPECT_EQ(ShadowMeshSimplifier::Simplify(sphere, 0), sphere.indices) << "no grid";
    Mesh broken = Mesh::Sphere();
    broken.indices.back() = static_cast<std::uint32_t>(broken.vertices.size());
    EXPECT_EQ(ShadowMeshSimplifier::Simplify(broken, 8), broken.indices) << "an index too far";
}

TEST(ShadowMeshSimplifierTest, AMeshOfNumbersNoGridCanHoldKeepsItsOwnTriangles) {
    Mesh notANumber = Mesh::Sphere(64, 40);
    notANumber.vertices[5].y = NAN;
    notANumber.MarkModified();
    EXPECT_EQ(ShadowMeshSimplifier::Simplify(notANumber, 8), notANumber.indices);
    // Finite vertices whose box is wider than a float holds.
    Mesh vast = Mesh::Sphere(64, 40);
    vast.vertices[0].x = -3e38f;
    vast.vertices[1].x = 3e38f;
    vast.MarkModified();
    EXPECT_EQ(ShadowMeshSimplifier::Simplify(vast, 8), vast.indices);
    // A box two denormals across, whose cells would be of size 0.
    Mesh speck = Mesh::Sphere(64, 40);
    for (glm::vec3& v : speck.vertices) {
        v *= 4e-45f;
    }
    speck.MarkModified();
    EXPECT_EQ(ShadowMeshSimplifier::Simplify(speck, 8), speck.indices);
}

} // namespace
