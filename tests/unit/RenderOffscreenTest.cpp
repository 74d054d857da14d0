// Frames drawn offscreen and read back: the clothing hole, a bending skinned mesh, screen
// orientation, the screen lists and a monitor showing a camera's picture. Each case leaves its
// picture in test-output/ next to the executables.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/backend/GlShadowMap.h"

#include "OffscreenFrameTest.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>

#include <functional>

// Draws into the overlay list during the overlay pass, as immediate-mode labels do.
class OverlayPainter : public Behaviour {
    REFLECT_COMPONENT(OverlayPainter)
public:
    void OnGUI() override { paint(FrameDrawLists::Current().overlay); }
    std::function<void(DrawList&)> paint;
};
REFLECT_BEGIN(OverlayPainter, Behaviour) {}

namespace {

glm::vec3 Centre(const FrameImage& image) {
    return Pixel(image, image.width / 2, image.height / 2);
}

class OffscreenFrame : public OffscreenFrameTest {
protected:
    void SetUp() override {
        OffscreenFrameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scene = std::make_unique<Scene>("Offscreen");
        GameObject* eye = scene->CreateGameObject("Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0, 0, -3});
        camera = eye->AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
    }

    MeshRenderer* AddShape(const char* mesh, glm::vec3 position, float scale,
                           std::shared_ptr<Material> material) {
        GameObject* object = scene->CreateGameObject(mesh);
        object->transform()->setPosition(position);
        object->transform()->setLocalScale(glm::vec3(scale));
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->setMesh(Assets::Load<Mesh>(mesh));
        renderer->setSharedMaterial(std::move(material));
        return renderer;
    }

    // Runs one frame through the runtime with the renderer hooked in, and keeps the picture.
    FrameImage Draw(const std::string& name) {
        if (scene) {
            runtime.StartScene(std::move(scene));
        }
        return DrawFrame(name);
    }

    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
};

TEST_F(OffscreenFrame, TheClothHoleShowsTheSkinBeneathWithASoftRim) {
    const glm::vec4 skinColor(0.9f, 0.6f, 0.45f, 1);
    const glm::vec4 clothColor(0.1f, 0.25f, 0.8f, 1);
    auto skin = std::make_shared<Material>(ShaderKind::Standard, skinColor);
    auto cloth = std::make_shared<Material>(ShaderKind::Cloth, clothColor);
    AddShape("Sphere", {0, 0, 0}, 1.0f, skin);
    MeshRenderer* shirt = AddShape("Sphere", {0, 0, 0}, 1.2f, cloth);
    runtime.StartScene(std::move(scene));

    // The centre of the view meets the shirt at (0, 0, -0.6).
    struct Case {
        const char* name;
        glm::vec3 hole;
        float radius;
        float softness;
    };
    const Case cases[] = {
        {"cloth_whole", {0, 0, -0.6f}, 0.0f, 0.1f},
        {"cloth_hole", {0, 0, -0.6f}, 0.2f, 0.05f},
        {"cloth_rim", {0, 0.25f, -0.6f}, 0.2f, 0.1f}, // the centre lies half way across the rim
    };
    glm::vec3 seen[3];
    for (int i = 0; i < 3; ++i) {
        MaterialPropertyBlock block;
        shirt->GetPropertyBlock(block);
        block.SetVector("_HitWorldPos", glm::vec4(cases[i].hole, 0));
        block.SetFloat("_HitWorldRadius", cases[i].radius);
        block.SetFloat("_HoleSoftness", cases[i].softness);
        shirt->SetPropertyBlock(block);
        seen[i] = Centre(Draw(cases[i].name));
    }
    const glm::vec3 whole = seen[0], hole = seen[1], rim = seen[2];
    // Lit colours differ from the materials', but each keeps its own hue.
    EXPECT_GT(whole.b, whole.r + 0.2f) << "the whole shirt is blue";
    EXPECT_GT(hole.r, hole.b + 0.1f) << "through the hole: skin";
    // The rim mixes the two, about half and half.
    const glm::vec3 span = hole - whole;
    const float t = glm::dot(rim - whole, span) / glm::dot(span, span);
    EXPECT_GT(t, 0.25f);
    EXPECT_LT(t, 0.75f);
    EXPECT_LT(glm::length(rim - (whole + t * span)), 0.08f) << "a blend, not a third colour";
    EXPECT_EQ(cloth->HasProperty("_HitWorldRadius"), false);
}

// A bar of two boxes, each on a bone of its own, in front of a wall with the sun behind the
// camera's left shoulder: bending the upper bone must move the upper box in the opaque pass,
// in the shadow it throws and through the cloth shader's hole.
// A quality without shadows holds no depth texture for them, not even one made for an earlier
// quality: a 2048 map is 16 MiB on a software rasteriser.
TEST_F(OffscreenFrame, AShadowMapHoldsATextureOnlyWhileItHasASize) {
    GlShadowMap map;
    EXPECT_EQ(map.texture(), 0u);
    map.Resize(1024);
    EXPECT_NE(map.texture(), 0u);
    EXPECT_EQ(map.size(), 1024);
    map.Resize(0);
    EXPECT_EQ(map.texture(), 0u);
}

TEST_F(OffscreenFrame, ASkinnedBarBendsInEveryPass) {
    const Mesh cube = Mesh::Cube();
    auto mesh = std::make_shared<Mesh>();
    for (std::uint8_t bone = 0; bone < 2; ++bone) {
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        const glm::vec3 offset(0, bone == 0 ? -0.5f : 0.5f, 0);
        for (std::size_t i = 0; i < cube.vertices.size(); ++i) {
            mesh->vertices.push_back(cube.vertices[i] * glm::vec3(0.2f, 1, 0.2f) + offset);
            mesh->normals.push_back(cube.normals[i]);
            mesh->uvs.push_back(cube.uvs[i]);
            mesh->boneIndices.emplace_back(bone, 0, 0, 0);
            mesh->boneWeights.emplace_back(1, 0, 0, 0);
        }
        for (std::uint32_t index : cube.indices) {
            mesh->indices.push_back(base + index);
        }
    }
    GameObject* bar = scene->CreateGameObject("Bar");
    Transform* lower = scene->CreateGameObject("Lower")->transform();
    lower->setPosition({0, -1, 0});
    Transform* upper = scene->CreateGameObject("Upper", lower)->transform();
    upper->setLocalPosition({0, 1, 0});
    for (const Transform* bone : {lower, upper}) {
        mesh->bindPoses.push_back(glm::inverse(bone->localToWorldMatrix()) *
                                  bar->transform()->localToWorldMatrix());
    }
    mesh->MarkModified();
    auto* skinned = bar->AddComponent<SkinnedMeshRenderer>();
    skinned->setMesh(mesh);
    skinned->bones = {Ref<Transform>(lower), Ref<Transform>(upper)};
    // With bones, the renderer's own place no longer matters.
    bar->transform()->setPosition({3, 3, 3});
    const auto red =
        std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.9f, 0.1f, 0.1f, 1));
    const auto redCloth =
        std::make_shared<Material>(ShaderKind::Cloth, glm::vec4(0.9f, 0.1f, 0.1f, 1));
    AddShape("Quad", {0, 0, 1}, 8.0f,
             std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.1f, 0.2f, 0.9f, 1)));
    GameObject* sun = scene->CreateGameObject("Sun");
    sun->transform()->setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    sun->AddComponent<Light>()->shadowStrength = 1.0f;
    runtime.StartScene(std::move(scene));

    auto at = [&](const FrameImage& image, glm::vec3 world) {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return Pixel(image, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    auto isBar = [](glm::vec3 c) { return c.r > c.b + 0.1f; };
    // Where the upper box stands straight, and where it lies once bent 90 degrees to the left.
    const glm::vec3 straightHalf(0, 0.6f, 0), bentHalf(-0.6f, 0, 0);
    // The sun travels along +x and +z; the bent half's shadow falls on the wall one to the
    // right, where neither half's shadow lies while the bar is straight.
    const glm::vec3 wallInBentShadow(0.5f, 0, 1);

    skinned->setSharedMaterial(red);
    const FrameImage straight = Draw("skinned_straight");
    EXPECT_TRUE(isBar(at(straight, straightHalf)));
    EXPECT_FALSE(isBar(at(straight, bentHalf)));

    upper->setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    const FrameImage bent = Draw("skinned_bent");
    EXPECT_TRUE(isBar(at(bent, bentHalf)));
    EXPECT_FALSE(isBar(at(bent, straightHalf)));
    EXPECT_TRUE(isBar(at(bent, {0, -0.6f, 0}))) << "the lower half stays";
    EXPECT_LT(at(bent, wallInBentShadow).b, at(straight, wallInBentShadow).b * 0.7f)
        << "the bent half's shadow";

    // A hole through the bent half, found by the skinned world position.
    skinned->setSharedMaterial(redCloth);
    MaterialPropertyBlock block;
    block.SetVector("_HitWorldPos", glm::vec4(bentHalf, 0));
    block.SetFloat("_HitWorldRadius", 0.2f);
    block.SetFloat("_HoleSoftness", 0.0f);
    skinned->SetPropertyBlock(block);
    const FrameImage torn = Draw("skinned_cloth_hole");
    EXPECT_FALSE(isBar(at(torn, bentHalf))) << "the wall through the hole";
    EXPECT_TRUE(isBar(at(torn, {-0.9f, 0, 0})));
}

TEST_F(OffscreenFrame, TheScreenShowsRightAsRightAndUpAsUp) {
    const auto red = std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(1, 0, 0, 1));
    const auto green = std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(0, 1, 0, 1));
    const auto blue = std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(0, 0, 1, 1));
    AddShape("Cube", {1.2f, 0, 0}, 0.6f, red);   // right
    AddShape("Cube", {0, 0.8f, 0}, 0.6f, green); // up
    AddShape("Quad", {0, 0, 0}, 0.6f, blue);     // ahead, facing the camera
    const FrameImage image = Draw("orientation");
    const glm::vec3 ahead = Centre(image);
    EXPECT_GT(ahead.b, 0.9f);
    const glm::vec3 right = camera->WorldToScreenPoint({1.2f, 0, 0});
    const glm::vec3 up = camera->WorldToScreenPoint({0, 0.8f, 0});
    EXPECT_GT(right.x, kWidth * 0.6f);
    EXPECT_GT(up.y, kHeight * 0.6f);
    EXPECT_GT(Pixel(image, static_cast<int>(right.x), static_cast<int>(right.y)).r, 0.9f);
    EXPECT_GT(Pixel(image, static_cast<int>(up.x), static_cast<int>(up.y)).g, 0.9f);
    // Nothing lies to the left or below.
    EXPECT_EQ(Pixel(image, kWidth - 1 - static_cast<int>(right.x), static_cast<int>(right.y)),
              glm::vec3(0));
    EXPECT_EQ(Pixel(image, static_cast<int>(up.x), kHeight - 1 - static_cast<int>(up.y)),
              glm::vec3(0));
}

TEST_F(OffscreenFrame, ScreenListsDrawInPixelsClippedAndRightWayUp) {
    // A two-row picture: red on top, blue below.
    Texture picture(1, 2);
    auto& pixels = picture.mutablePixels();
    const std::uint8_t rows[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::copy(std::begin(rows), std::end(rows), pixels.begin());
    picture.linearFilter = false;
    scene->CreateGameObject("Overlay")->AddComponent<OverlayPainter>()->paint =
        [&picture](DrawList& overlay) {
            // The UI's convention: v = 0 is the picture's top row, so its bottom edge takes 1.
            overlay.AddRect({20, 20}, {60, 100}, {1, 1, 1, 1}, &picture, {0, 1}, {1, 0});
            // A white square cut to its left half.
            overlay.AddRect({100, 20}, {140, 60}, {1, 1, 1, 1}, nullptr, {0, 0}, {1, 1},
                            {100, 0, 20, kHeight});
        };
    const FrameImage image = Draw("screen_lists");
    EXPECT_EQ(Pixel(image, 40, 90), glm::vec3(1, 0, 0)) << "top row at the top";
    EXPECT_EQ(Pixel(image, 40, 30), glm::vec3(0, 0, 1));
    EXPECT_EQ(Pixel(image, 10, 30), glm::vec3(0)) << "pixels from the bottom left";
    EXPECT_EQ(Pixel(image, 110, 40), glm::vec3(1));
    EXPECT_EQ(Pixel(image, 130, 40), glm::vec3(0)) << "clipped away";
    EXPECT_TRUE(FrameDrawLists::Current().overlay.empty()) << "the renderer empties the lists";
}

TEST_F(OffscreenFrame, AMonitorShowsItsCamerasPictureTheRightWayRoundAndGoesDarkWhenItIsOff) {
    // A yard far above the room, seen only by its camera: red ahead, green above, white to the
    // right, on blue.
    auto picture = std::make_shared<RenderTexture>(160, 90);
    GameObject* yardEye = scene->CreateGameObject("YardCamera");
    yardEye->transform()->setPosition({0, 50, -3});
    Camera* yard = yardEye->AddComponent<Camera>();
    yard->targetTexture = picture;
    yard->backgroundColor = {0, 0, 1, 1};
    yard->depth = 5; // deeper than the main camera: it still must not draw the frame
    const auto unlit = [](glm::vec4 color) {
        return std::make_shared<Material>(ShaderKind::Unlit, color);
    };
    const glm::vec3 red(0, 50, 0), green(0, 50.9f, 0), white(1.6f, 50, 0);
    AddShape("Cube", red, 0.8f, unlit({1, 0, 0, 1}));
    AddShape("Cube", green, 0.4f, unlit({0, 1, 0, 1}));
    AddShape("Cube", white, 0.5f, unlit({1, 1, 1, 1}));

    // The monitor: a 16:9 screen facing the main camera, showing the picture as it is.
    const glm::vec2 screenSize(3.2f, 1.8f);
    auto screenMaterial = unlit({1, 1, 1, 1});
    screenMaterial->setTexture(picture);
    MeshRenderer* screen = AddShape("Quad", {0, 0, 0}, 1.0f, screenMaterial);
    screen->transform()->setLocalScale({screenSize, 1});

    // Where a point of the yard shows on the main camera's frame.
    const auto onMonitor = [&](glm::vec3 world) {
        const glm::vec3 v = yard->WorldToViewportPoint(world);
        const glm::vec3 p = camera->WorldToScreenPoint(
            {(v.x - 0.5f) * screenSize.x, (v.y - 0.5f) * screenSize.y, 0});
        return glm::ivec2(p);
    };
    const auto at = [](const FrameImage& image, glm::ivec2 p) { return Pixel(image, p.x, p.y); };
    const glm::ivec2 redAt = onMonitor(red), greenAt = onMonitor(green), whiteAt = onMonitor(white),
                     cornerAt = onMonitor({-2.5f, 48.8f, 0});
    ASSERT_GT(greenAt.y, redAt.y + 5);
    ASSERT_GT(whiteAt.x, redAt.x + 5);

    const FrameImage on = Draw("monitor_on");
    EXPECT_EQ(renderer->stats().renderTextures, 1);
    const auto expectNear = [](glm::vec3 seen, glm::vec3 wanted, const char* what) {
        EXPECT_LT(glm::length(seen - wanted), 0.1f)
            << what << ": " << seen.r << " " << seen.g << " " << seen.b;
    };
    expectNear(at(on, redAt), {1, 0, 0}, "ahead");
    expectNear(at(on, greenAt), {0, 1, 0}, "above: the picture is not upside down");
    expectNear(at(on, whiteAt), {1, 1, 1}, "to the right: the picture is not mirrored");
    expectNear(at(on, cornerAt), {0, 0, 1}, "the yard camera's background");
    EXPECT_EQ(Pixel(on, 2, 2), glm::vec3(0)) << "the main camera drew the frame";

    struct Off {
        const char* name;
        std::function<void(bool)> turnOn;
    };
    const Off offs[] = {
        {"monitor_object_off", [&](bool value) { yardEye->SetActive(value); }},
        {"monitor_camera_off", [&](bool value) { yard->setEnabled(value); }},
    };
    for (const Off& off : offs) {
        SCOPED_TRACE(off.name);
        off.turnOn(false);
        const FrameImage dark = Draw(off.name);
        EXPECT_EQ(renderer->stats().renderTextures, 0);
        EXPECT_EQ(at(dark, redAt), glm::vec3(0));
        EXPECT_EQ(at(dark, cornerAt), glm::vec3(0));
        off.turnOn(true);
        expectNear(at(Draw(std::string(off.name) + "_again"), redAt), {1, 0, 0}, "back on");
    }
}

} // namespace
