// Generated people drawn offscreen and read back: an infection mark is hidden by the clothes
// over it and shows, dark red, through a hole the scanner cuts in them. Each picture is left in
// test-output/ next to the executables.
#include "app/Screenshot.h"
#include "app/Window.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/backend/GlRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

// For each case the code loads one person and a light, starts the scene, steps it once so the pose
// settles, then aims a camera at the mark and draws twice, changing only the hole radius on the
// garment. One window and one renderer serve all the cases, while every case gets its own runtime
// and scene. The verdict rests on the single centre pixel of each picture, so the camera's aim
// must stay exact between pose and drawing.
constexpr int kWidth = 96;
constexpr int kHeight = 96;

// Scales the bytes of one pixel to 0..1; at 96 by 96 that is pixel (48, 48).
glm::vec3 Centre(const FrameImage& image) {
    const std::uint8_t* p = image.At(image.width / 2, image.height / 2);
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

// Depth-first search that includes t itself and returns the first match, so the caller needs no
// path to the mark; null when no name matches.
Transform* Find(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) {
        return t;
    }
    for (Transform* child : t->children()) {
        if (Transform* found = Find(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Red must be more than twice green and blue yet below 0.6: (0.4, 0.1, 0.1) passes, (0.8, 0.1,
// 0.1) is too bright, and the black background fails because 0 > 0 is false.
bool DarkRed(glm::vec3 c) {
    return c.r > 2.0f * c.g && c.r > 2.0f * c.b && c.r < 0.6f;
}

TEST(GeneratedPeopleDrawn, AMarkShowsOnlyThroughAHoleInTheClothesOverIt) {
    std::string error;
    auto window = Window::Open(Window::Kind::Offscreen, {kWidth, kHeight}, false, error);
    ASSERT_NE(window, nullptr) << error;
    // Needs the window's GL context, so it is created after the window and, by declaration order,
    // destroyed before it.
    GlRenderer renderer;
    ASSERT_EQ(renderer.error(), "");

    struct Case {
        const char* person;
        const char* garment; // the outermost garment over the mark
        const char* mark;
    };
    const Case cases[] = {
        {"Greg", "Shirt", "VirusMark1"},   // chest
        {"Greg", "Shirt", "VirusMark2"},   // back
        {"Marco", "Jacket", "VirusMark1"}, // left forearm
        {"Lena", "Hoodie", "VirusMark1"},  // back of the neck, under the hood
        {"Felix", "Gloves", "VirusMark1"}, // hand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.person) + " " + c.mark);
        const nlohmann::json data = {
            {"name", "Inspection"},
            {"objects",
             {{{"name", c.person}, {"prefab", std::string("characters/") + c.person}},
              {{"name", "Sun"},
               {"rotation", {50, 30, 0}},
               {"components", {{{"type", "Light"}}}}}}}};
        PlatformRuntime runtime;
        Screen::SetSize(kWidth, kHeight);
        std::unique_ptr<Scene> loaded = SceneLoader::LoadJson(data, "inspection.json", error);
        ASSERT_NE(loaded, nullptr) << error;
        // StartScene takes ownership and empties the unique_ptr, so the scene is reached through
        // this plain pointer.
        Scene* scene = loaded.get();
        GameObject* person = scene->FindByPath(c.person);
        ASSERT_NE(person, nullptr);
        // A camera half a metre out along the mark's +z, looking back at it, once the idle
        // pose has settled the mark where it stands.
        GameObject* eye = scene->CreateGameObject("Camera");
        eye->setTag("MainCamera");
        auto* camera = eye->AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        // From half a metre, 20 degrees spans about 0.18 m, so a hole of radius 0.1 m takes up
        // most of the picture.
        camera->fieldOfView = 20.0f;
        camera->nearClipPlane = 0.05f;
        runtime.StartScene(std::move(loaded));
        runtime.Step(1.0 / 60);
        Transform* mark = Find(person->transform(), c.mark);
        ASSERT_NE(mark, nullptr);
        eye->transform()->setPosition(mark->position() + mark->forward() * 0.5f);
        // The half turn is multiplied on the right, so it is about the mark's own y axis and the
        // camera faces against the mark's forward.
        eye->transform()->setRotation(mark->rotation() *
                                      glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
        auto* cloth =
            person->transform()->Find(c.garment)->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(cloth, nullptr);

        auto draw = [&](const std::string& name, float radius) {
            MaterialPropertyBlock block;
            // Starts from the block already on the garment, so its other properties survive the
            // change.
            cloth->GetPropertyBlock(block);
            block.SetVector("_HitWorldPos", glm::vec4(mark->position(), 0.0f));
            block.SetFloat("_HitWorldRadius", radius);
            block.SetFloat("_HoleSoftness", 0.02f);
            cloth->SetPropertyBlock(block);
            runtime.AddHooks(&renderer);
            // A step of zero time draws without advancing the animation, so both pictures show the
            // pose the camera was aimed at.
            runtime.Step(0.0);
            runtime.RemoveHooks(&renderer);
            FrameImage image = ReadFramebuffer(kWidth, kHeight);
            const auto folder = std::filesystem::path(CHECKPOINT_EXE).parent_path() / "test-output";
            std::filesystem::create_directories(folder);
            std::string writeError;
            // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a lambda
            // that returns a value.
            EXPECT_TRUE(WritePng(image, (folder / (name + ".png")).string(), writeError))
                << writeError;
            return Centre(image);
        };
        const std::string stem = std::string("person_") + c.person + "_" + c.mark;
        const glm::vec3 covered = draw(stem + "_covered", 0.0f);
        EXPECT_FALSE(DarkRed(covered)) << covered.r << " " << covered.g << " " << covered.b;
        // This second draw also proves the aim: a camera that missed the mark could pass the
        // covered check, but not this one.
        const glm::vec3 open = draw(stem + "_hole", 0.1f);
        EXPECT_TRUE(DarkRed(open)) << open.r << " " << open.g << " " << open.b;
        Screen::SetSize(1280, 720);
    }
}

} // namespace
