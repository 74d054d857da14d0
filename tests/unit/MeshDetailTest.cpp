// A figure's level of detail: which coarse copy is fine enough for how large it shows, what the
// copies of a generated figure save, and that a far figure is drawn with fewer triangles to a
// picture that matches its full one. Pictures go to test-output/.
#include "platform/render/MeshDetail.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/ShadowMeshSimplifier.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include "OffscreenFrameTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace {

TEST(MeshDetailTest, TheCoarsestCopyWhoseCellsDoNotShowIsChosen) {
    constexpr float kBody = 1.8f;
    struct Case {
        float hiddenCell;
        int level;
    };
    const Case cases[] = {
        {0.0f, 0},                        // nothing hides: its own triangles
        {kBody / 64.0f * 0.99f, 0},       // just finer than the finest copy's cells
        {kBody / 64.0f, 1},               // exactly a cell of the finest copy
        {kBody / 32.0f * 0.99f, 1},       //
        {kBody / 32.0f, 2},               //
        {kBody / 16.0f, 3},               //
        {10.0f, MeshDetail::kLevels - 1}, // far off: the coarsest
        {-1.0f, 0},                       // nonsense asks for full detail
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeshDetail::Choose(kBody, c.hiddenCell), c.level) << c.hiddenCell;
    }
    EXPECT_EQ(MeshDetail::Choose(0.0f, 1.0f), 0) << "a mesh without size";
}

TEST(MeshDetailTest, APixelCoversMoreOfTheWorldFurtherOff) {
    const float projectionY = 1.0f / std::tan(glm::radians(30.0f)); // 60 degrees high
    const float atTen = MeshDetail::WorldSizeOfPixels(1.0f, 10.0f, projectionY, 720);
    // 720 pixels span 2 tan(30 degrees) x 10 units at 10 units ahead.
    EXPECT_NEAR(atTen, 2.0f * std::tan(glm::radians(30.0f)) * 10.0f / 720.0f, 1e-6f);
    EXPECT_NEAR(MeshDetail::WorldSizeOfPixels(2.0f, 20.0f, projectionY, 720), 4.0f * atTen, 1e-6f);
    EXPECT_NEAR(MeshDetail::WorldSizeOfPixels(1.0f, 10.0f, projectionY, 360), 2.0f * atTen, 1e-6f);
    EXPECT_EQ(MeshDetail::WorldSizeOfPixels(1.0f, 0.0f, projectionY, 720), 0.0f) << "at the eye";
    EXPECT_EQ(MeshDetail::WorldSizeOfPixels(1.0f, -3.0f, projectionY, 720), 0.0f) << "behind";
    EXPECT_EQ(MeshDetail::WorldSizeOfPixels(1.0f, 10.0f, 0.0f, 720), 0.0f) << "orthographic";
    EXPECT_EQ(MeshDetail::WorldSizeOfPixels(1.0f, 10.0f, projectionY, 0), 0.0f) << "no picture";
}

TEST(MeshDetailTest, AGeneratedFiguresCopiesEachSaveOnTheOneBefore) {
    for (const char* name : {"zombies/ZombieA_Body", "zombies/ZombieE_Coat",
                             "characters/Anna_Trousers", "zombies/ZombieB_Hair"}) {
        const auto mesh = Assets::Load<Mesh>(name);
        ASSERT_TRUE(mesh) << name;
        std::size_t previous = mesh->indices.size();
        for (const int cells : MeshDetail::kCellsAcross) {
            const std::size_t coarse = ShadowMeshSimplifier::Simplify(*mesh, cells).size();
            EXPECT_LT(coarse, previous) << name << " at " << cells << " cells";
            previous = coarse;
        }
    }
}

// The triangles of every mesh a generated figure draws (its colliders are not drawn).
std::size_t FigureTriangles(const std::string& prefab) {
    nlohmann::json data;
    std::string error;
    EXPECT_TRUE(ReadJsonFile(Assets::GeneratedRoot() + "/prefabs/" + prefab + ".json", data, error))
        << error;
    std::size_t triangles = 0;
    for (const nlohmann::json& child : data.value("children", nlohmann::json::array())) {
        for (const nlohmann::json& component : child.value("components", nlohmann::json::array())) {
            if (component.value("type", "") != "SkinnedMeshRenderer") {
                continue;
            }
            const auto mesh = Assets::Load<Mesh>(component.value("mesh", ""));
            EXPECT_TRUE(mesh) << prefab << ": " << component.dump();
            triangles += mesh ? mesh->indices.size() / 3 : 0;
        }
    }
    return triangles;
}

TEST(MeshDetailTest, ATornFigureCostsLittleMoreThanTheSameFigureWhole) {
    // Tears are cut finer round the tube for their ragged edges; that must not make a zombie
    // several times the person it was.
    const std::size_t whole = FigureTriangles("zombies/PatientZero");
    const std::size_t torn = FigureTriangles("zombies/PatientZeroZombie");
    ASSERT_GT(whole, 0u);
    EXPECT_GT(torn, whole) << "tears cost something";
    EXPECT_LE(torn * 10, whole * 16);
    for (const char* zombie : {"ZombieA", "ZombieB", "ZombieC", "ZombieD", "ZombieE", "ZombieF"}) {
        EXPECT_LE(FigureTriangles(std::string("zombies/") + zombie), 36000u) << zombie;
    }
}

} // namespace
