// The renderer's assets: the built-in meshes, materials from data, and per-renderer property
// blocks that never reach the shared material.
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

// Loads the built-in meshes by name and checks bounds, matching attribute arrays and triangle
// winding against a table, then that an unknown name fails with a message naming it.
TEST(RenderMeshes, PrimitivesHaveTheirSizeAndFaceOutward) {
    struct Case {
        const char* name;
        glm::vec3 min, max;
        bool closed; // every normal points away from the centre
    };
    // Plane and Quad are flat sheets through the origin, so a triangle's middle lies in the sheet
    // and its dot product with a perpendicular normal is 0. The inward check would count that as a
    // fault, hence closed is false for them.
    const Case cases[] = {
        {"Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"Capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        {"Cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        {"Plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, false},
        {"Quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = Assets::Load<Mesh>(c.name);
        ASSERT_NE(mesh, nullptr);
        // These are ASSERTs because the triangle loop reads normals by vertex index and takes
        // indices three at a time; a mismatch has to end the test before it reads past an array.
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh->boundsMin()[axis], c.min[axis], 1e-4f);
            EXPECT_NEAR(mesh->boundsMax()[axis], c.max[axis], 1e-4f);
        }
        int wrongWinding = 0;
        int inward = 0;
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const std::uint32_t a = mesh->indices[i], b = mesh->indices[i + 1],
                                c2 = mesh->indices[i + 2];
            // Checking the largest of the three covers them all before they are used to index
            // vertices and normals.
            ASSERT_LT(std::max({a, b, c2}), mesh->vertices.size());
            // The cross product of two edges points to one side or the other depending on the
            // order of the indices. With a = (0,0,0), b = (0,1,0), c2 = (1,0,0) it is (0,0,-1);
            // swapping b and c2 flips it to (0,0,1).
            const glm::vec3 face = glm::cross(mesh->vertices[b] - mesh->vertices[a],
                                              mesh->vertices[c2] - mesh->vertices[a]);
            // A zero-area triangle has no facing: its dot product would be about 0 and be counted
            // as wrong winding.
            if (glm::length(face) < 1e-9f) {
                continue; // the poles of a sphere close with zero-area triangles
            }
            // The sum is left undivided, since just the sign of the dot products below matters.
            const glm::vec3 normal = mesh->normals[a] + mesh->normals[b] + mesh->normals[c2];
            wrongWinding += glm::dot(face, normal) <= 0.0f;
            if (c.closed) {
                const glm::vec3 middle =
                    (mesh->vertices[a] + mesh->vertices[b] + mesh->vertices[c2]) / 3.0f;
                // The closed shapes are centred on the origin, as their bounds show, so the middle
                // of a triangle doubles as the direction from the centre out to it.
                inward += glm::dot(normal, middle) <= 0.0f;
            }
        }
        EXPECT_EQ(wrongWinding, 0) << "triangles wound against their normals";
        EXPECT_EQ(inward, 0) << "normals pointing into the shape";
    }
    std::string error;
    EXPECT_EQ(Assets::Load(Mesh::kKind, "Teapot", error), nullptr);
    EXPECT_NE(error.find("Teapot"), std::string::npos);
}

// Runs small JSON descriptions through Material::FromJson. A row with a null error must give a
// material; any other must give null and a message containing the row's text.
TEST(RenderMaterials, DataIsCheckedKeyByKey) {
    struct Case {
        const char* json;
        const char* error; // nullptr: accepted
    };
    // Keys with a leading underscore are free-form properties taking a number or a short array, so
    // _Offset with two numbers passes while _Vector with five fails. Without the underscore,
    // glossiness is an unknown key. The accepted ZoneSafe row needs that render texture to be
    // found among the assets.
    const Case cases[] = {
        {R"({"shader": "cloth", "color": [0.2, 0.3, 0.6], "_HoleSoftness": 0.05})", nullptr},
        {R"({"shader": "unlit", "color": [1, 0, 0, 0.5], "_Offset": [1, 2]})", nullptr},
        {R"({"shader": "shiny"})", "'shader'"},
        {R"({"color": [1, 0]})", "'color'"},
        {R"({"color": "red"})", "'color'"},
        {R"({"_Glossiness": "high"})", "_Glossiness"},
        {R"({"_Vector": [1, 2, 3, 4, 5]})", "_Vector"},
        {R"({"glossiness": 0.5})", "unknown key 'glossiness'"},
        {R"({"texture": "no such picture"})", "no such picture"},
        {R"({"shader": "unlit", "renderTexture": "ZoneSafe"})", nullptr},
        {R"({"renderTexture": "no such monitor"})", "render texture 'no such monitor'"},
        {R"({"renderTexture": 3})", "'renderTexture' must name a render texture"},
        {R"({"texture": "circle", "renderTexture": "ZoneSafe"})", "give one"},
        {R"([1, 2])", "JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // The parser throws on malformed text, so the rows must be valid JSON; what is tested here
        // is FromJson's own checks.
        const auto material = Material::FromJson(nlohmann::json::parse(c.json), error);
        if (c.error == nullptr) {
            EXPECT_NE(material, nullptr) << error;
        } else {
            EXPECT_EQ(material, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    const auto cloth = Material::FromJson(
        nlohmann::json::parse(
            R"({"shader": "cloth", "color": [0.2, 0.3, 0.6], "_Offset": [1, 2]})"),
        error);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->shader(), ShaderKind::Cloth);
    EXPECT_EQ(cloth->color(), glm::vec4(0.2f, 0.3f, 0.6f, 1.0f)); // alpha defaults to opaque
    // Missing vector components are filled with 0, unlike a colour's missing alpha, which becomes
    // 1.
    EXPECT_EQ(cloth->GetVector("_Offset"), glm::vec4(1, 2, 0, 0));
    EXPECT_TRUE(cloth->isBlended()); // a hole's rim fades over what lies beneath
}

TEST(RenderTextures, DataIsCheckedKeyByKey) {
    struct Case {
        const char* json;
        const char* error; // nullptr: accepted
    };
    // The limits are tried from both sides: 1 and 2048 pass, 0 and 2049 fail. A fraction such as
    // 320.5 is refused, not rounded, and a number in quotes is refused too.
    const Case cases[] = {
        {R"({"width": 320, "height": 180})", nullptr},
        {R"({"width": 1, "height": 2048, "filter": "point"})", nullptr},
        {R"({"height": 180})", "'width' is missing"},
        {R"({"width": 320})", "'height' is missing"},
        {R"({"width": 0, "height": 180})", "'width' must be a whole number from 1 to 2048"},
        {R"({"width": 320, "height": 2049})", "'height' must be"},
        {R"({"width": 320.5, "height": 180})", "'width' must be"},
        {R"({"width": "320", "height": 180})", "'width' must be"},
        {R"({"width": -320, "height": 180})", "'width' must be"},
        {R"({"width": 320, "height": 180, "filter": "cubic"})", "'filter' must be linear or point"},
        {R"({"width": 320, "height": 180, "depth": 24})", "unknown key 'depth'"},
        {R"([320, 180])", "JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        const auto texture = RenderTexture::FromJson(nlohmann::json::parse(c.json), error);
        if (c.error == nullptr) {
            EXPECT_NE(texture, nullptr) << error;
        } else {
            EXPECT_EQ(texture, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    const auto point = RenderTexture::FromJson(
        nlohmann::json::parse(R"({"width": 64, "height": 32, "filter": "point"})"), error);
    ASSERT_NE(point, nullptr) << error;
    EXPECT_EQ(point->width(), 64);
    EXPECT_EQ(point->height(), 32);
    EXPECT_FALSE(point->linearFilter);
    EXPECT_TRUE(point->isRenderTexture());
    EXPECT_TRUE(point->pixels().empty()) << "the GPU holds the picture";
}

// Reads a good asset from the normal root first, then points the root at a temporary folder
// holding faulty files.
TEST(RenderTextures, LoadFromTheirFolderAndNameTheFileOnAFault) {
    const auto safe = Assets::Load<RenderTexture>("ZoneSafe");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->width(), 320);
    EXPECT_EQ(safe->height(), 180);
    EXPECT_TRUE(safe->linearFilter);

    const std::string folder = ::testing::TempDir() + "/render_texture_assets";
    std::filesystem::create_directories(folder + "/rendertextures");
    {
        // The unnamed streams are destroyed at the end of their statements, which flushes and
        // closes the files before the loader opens them. Tall is valid JSON with a height above
        // 2048; Broken stops after a comma and cannot be parsed.
        std::ofstream(folder + "/rendertextures/Tall.json") << R"({"width": 32, "height": 5000})";
        std::ofstream(folder + "/rendertextures/Broken.json") << R"({"width": 32,)";
    }
    // The root is shared by the whole process, so it is put back at the end for later tests. The
    // loop uses EXPECT, so a failed row still reaches that line.
    const std::string savedRoot = Assets::Root();
    Assets::SetRoot(folder);
    struct Case {
        const char* name;
        std::string error;
    };
    // The last name would resolve to the existing Tall.json, yet the expected message is about the
    // name and not the height: a name containing a path is turned down before the file's content
    // matters.
    const Case cases[] = {
        {"Tall", folder + "/rendertextures/Tall.json: 'height' must be"},
        {"Broken", "Broken.json"},
        {"Missing", "Missing.json"},
        {"../rendertextures/Tall", "not a rendertexture name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Assets::Load(RenderTexture::kKind, c.name, error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    Assets::SetRoot(savedRoot);
}

TEST(RenderMaterials, EveryShippedMaterialLoads) {
    int count = 0;
    for (const auto& file : std::filesystem::directory_iterator(Assets::Root() + "/materials")) {
        std::string error;
        // Assets are named without their extension, so the stem is what Load expects.
        const std::string name = file.path().stem().string();
        EXPECT_NE(Assets::Load(Material::kKind, name, error), nullptr) << name << ": " << error;
        ++count;
    }
    // Without this, an empty folder would pass with nothing checked.
    EXPECT_GT(count, 0);
    std::string error;
    EXPECT_EQ(Assets::Load(Material::kKind, "../scenes/MainMenu", error), nullptr);
}

// Two renderers share one material; a block set on the first must show up neither on the second
// nor in the material.
TEST(RenderMaterials, PropertyBlocksStayWithTheirRenderer) {
    PlatformRuntime runtime;
    auto scene = std::make_unique<Scene>("Blocks");
    auto shirt = std::make_shared<Material>(ShaderKind::Cloth, glm::vec4(0.2f, 0.3f, 0.6f, 1));
    shirt->SetFloat("_HoleSoftness", 0.05f);
    // The raw pointers stay usable after the scene is moved into the runtime, because moving the
    // unique_ptr hands over ownership and leaves the objects where they are.
    MeshRenderer* hit = scene->CreateGameObject("Hit")->AddComponent<MeshRenderer>();
    MeshRenderer* other = scene->CreateGameObject("Other")->AddComponent<MeshRenderer>();
    hit->setSharedMaterial(shirt);
    other->setSharedMaterial(shirt);
    runtime.StartScene(std::move(scene));

    MaterialPropertyBlock block;
    hit->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
    block.SetVector("_HitWorldPos", {1, 2, 3, 0});
    block.SetFloat("_HitWorldRadius", 0.3f);
    hit->SetPropertyBlock(block);
    block.SetFloat("_HitWorldRadius", 9.0f); // the renderer keeps its own copy

    // A fresh block is used because the first one now holds 9 for the radius; reading 0.3 here can
    // only come from the renderer.
    MaterialPropertyBlock read;
    hit->GetPropertyBlock(read);
    EXPECT_FLOAT_EQ(read.GetFloat("_HitWorldRadius"), 0.3f);
    EXPECT_EQ(read.GetVector("_HitWorldPos"), glm::vec4(1, 2, 3, 0));
    EXPECT_FALSE(other->HasPropertyBlock());
    EXPECT_FALSE(shirt->HasProperty("_HitWorldRadius"));
    EXPECT_FALSE(shirt->HasProperty("_HitWorldPos"));
    EXPECT_FLOAT_EQ(shirt->GetFloat("_HoleSoftness"), 0.05f);

    // A renderer's own material copy changes apart from the shared one, too.
    hit->material()->setColor({1, 0, 0, 1});
    EXPECT_EQ(shirt->color(), glm::vec4(0.2f, 0.3f, 0.6f, 1));
    // Compares pointers, so the other renderer must still hold the very same material and not an
    // equal copy.
    EXPECT_EQ(other->sharedMaterial(), shirt);
}

} // namespace
