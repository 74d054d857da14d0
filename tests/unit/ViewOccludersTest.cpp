// Walls that hide figures: what a solid box hides from the eye, and a generated person behind a
// wall, who is then neither drawn nor casts a shadow, while beside the wall he is and does.
// Pictures go to test-output/.
#include "platform/render/ViewOccluders.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"
#include "platform/data/Prefab.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"

#include "OffscreenFrameTest.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A wall 4 wide, 3 high and 0.3 thick standing across +z at z = 5, seen from the origin.
glm::mat4 Wall() {
    return glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, 1.5f, 5.0f}), {4.0f, 3.0f, 0.3f});
}

TEST(ViewOccludersTest, OnlyAClosedBoxHidesWhatIsBehindIt) {
    EXPECT_TRUE(ViewOccluders::IsSolidBox(Mesh::Cube()));
    EXPECT_FALSE(ViewOccluders::IsSolidBox(Mesh::Plane())) << "flat: no box";
    EXPECT_FALSE(ViewOccluders::IsSolidBox(Mesh::Sphere())) << "round";
    Mesh open = Mesh::Cube();
    open.indices.resize(30); // one face missing: it can be seen through
    EXPECT_FALSE(ViewOccluders::IsSolidBox(open));
}

TEST(ViewOccludersTest, ASweptSphereIsHiddenOnlyWhenAllOfItLiesBehindOneBox) {
    const Mesh cube = Mesh::Cube();
    ViewOccluders occluders;
    occluders.Begin({0.0f, 1.5f, 0.0f});
    occluders.Add(Wall(), cube.boundsMin(), cube.boundsMax());
    ASSERT_EQ(occluders.count(), 1);
    const struct {
        glm::vec3 from, to;
        float radius;
        bool hidden;
        const char* what;
    } cases[] = {
        {{0, 1, 8}, {0, 1, 8}, 0.5f, true, "right behind it"},
        {{0, 1, 8}, {1, 0.2f, 11}, 0.5f, true, "its shadow too"},
        {{0, 1, 3}, {0, 1, 3}, 0.5f, false, "in front of it"},
        {{0, 1, 8}, {6, 1, 8}, 0.5f, false, "the shadow runs out past its end"},
        {{3.5f, 1, 8}, {3.5f, 1, 8}, 0.5f, false, "beside it"},
        {{0, 3.8f, 8}, {0, 3.8f, 8}, 0.5f, false, "over its top"},
        {{0, 1, 4.9f}, {0, 1, 4.9f}, 0.3f, false, "poking out of its front face"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(occluders.HideSweptSphere(c.from, c.to, c.radius), c.hidden) << c.what;
    }
    // Too small to hide much, or holding the eye: not kept.
    occluders.Add(glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)), cube.boundsMin(), cube.boundsMax());
    occluders.Add(glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, 1.5f, 0.0f}), glm::vec3(5.0f)),
                  cube.boundsMin(), cube.boundsMax());
    EXPECT_EQ(occluders.count(), 1);
    occluders.Begin({0.0f, 1.5f, 0.0f});
    EXPECT_FALSE(occluders.HideSweptSphere({0, 1, 8}, {0, 1, 8}, 0.5f)) << "forgotten";
    // A shadow thrown down past the wall's foot, seen under the wall where the floor hides it.
    occluders.Add(Wall(), cube.boundsMin(), cube.boundsMax());
    EXPECT_FALSE(occluders.HideSweptSphere({0, 1, 8}, {0, -1.5f, 10}, 0.9f)) << "no floor";
    EXPECT_TRUE(occluders.HideSweptSphere({0, 1, 8}, {0, -1.5f, 10}, 0.9f, 0.0f)) << "floor";
}

class HiddenFigureFrame : public OffscreenFrameTest {
protected:
    void SetUp() override {
        OffscreenFrameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto scene = std::make_unique<Scene>("Wall");
        Scene* open = scene.get();
        runtime.StartScene(std::move(scene));
        GameObject* eye = open->CreateGameObject("Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0.0f, 1.5f, 0.0f});
        eye->AddComponent<Camera>();
        open->CreateGameObject("Sun")->AddComponent<Light>()->transform()->setEulerAngles(
            {50.0f, 20.0f, 0.0f});
        const auto grey =
            std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.7f, 0.7f, 0.7f, 1));
        Add(open, "Plane", glm::translate(glm::mat4(1.0f), {0, 0, 8}), grey);
        Add(open, "Cube", Wall(), grey);
    }

    static void Add(Scene* scene, const char* mesh, const glm::mat4& model,
                    std::shared_ptr<Material> material) {
        GameObject* object = scene->CreateGameObject(mesh);
        object->transform()->setPosition(glm::vec3(model[3]));
        object->transform()->setLocalScale({glm::length(glm::vec3(model[0])),
                                            glm::length(glm::vec3(model[1])),
                                            glm::length(glm::vec3(model[2]))});
        auto* shape = object->AddComponent<MeshRenderer>();
        shape->setMesh(Assets::Load<Mesh>(mesh));
        shape->setSharedMaterial(std::move(material));
    }
};

TEST_F(HiddenFigureFrame, APersonBehindAWallIsNeitherDrawnNorCastsAShadow) {
    PlayerPrefs::SetInt("QualityLevel", QualitySettings::kHigh);
    DrawFrame("hidden_figure_none");
    const int scenery = renderer->stats().drawCalls;
    const auto prefab = Assets::Load<Prefab>("characters/Anna");
    ASSERT_TRUE(prefab);
    GameObject* person = Instantiate(prefab, {0.0f, 0.0f, 8.0f}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(person, nullptr);
    DrawFrame("hidden_figure_behind");
    EXPECT_EQ(renderer->stats().drawCalls, scenery) << "her meshes drawn nowhere";
    EXPECT_GT(renderer->stats().culled, 0);
    // Beside the wall she is in sight: every mesh of hers drawn, and each casts.
    person->transform()->setPosition({3.6f, 0.0f, 8.0f});
    DrawFrame("hidden_figure_beside");
    EXPECT_GE(renderer->stats().drawCalls, scenery + 2 * 4) << "body, eyes, hair, clothes";
}

} // namespace
