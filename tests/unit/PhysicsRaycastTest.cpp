/*
 * Casts rays into small scenes and checks which collider answers, how far away, and with which
 * normal, transform and body. The fixture starts an empty scene that tests fill with colliders,
 * and two tests replace it with one loaded from JSON. Several tests cast straight after an edit
 * with no step between, so a query has to pick up changed transforms, sizes, layers and trigger
 * flags by itself. For bad input the captured log counts as much as the missing hit.
 */
#include "platform/PlatformRuntime.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/MeshFile.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// GoogleTest builds a new instance for each test, so one test's objects are gone in the next. The
// log capture and layer table are reached through static calls, so the constructor prepares both
// before a test body runs.
class RaycastWorld : public ::testing::Test {
protected:
    RaycastWorld() {
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
        std::string error;
        Layers::LoadTable(Assets::Root() + "/layers.json", error);
        runtime.StartScene(std::make_unique<Scene>("Raycast"));
        // The runtime owns the scene, so the raw pointer is read back from it. It is not updated
        // when a test starts another scene.
        scene = runtime.activeScene();
    }

    // Centres a box on the position and returns its collider. With the default unit size the near
    // face lies half a unit before the centre: a box at z = 6 is met at 5.5 by a ray from the
    // origin.
    BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1),
                     int layer = Layers::kDefault) {
        GameObject* object = scene->CreateGameObject(name);
        object->setLayer(layer);
        object->transform()->setPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->setSize(size);
        return box;
    }

    // Counts warnings since the constructor cleared the capture, so a test can tell one given once
    // from one repeated on each query.
    int Warnings() const {
        int count = 0;
        for (const LogEntry& entry : Debug::Captured()) {
            count += entry.level == LogLevel::Warning ? 1 : 0;
        }
        return count;
    }

    PlatformRuntime runtime;
    Scene* scene = nullptr;
};

// Along +z from the origin: a trigger gate, then two crates. Along -y from above: a shelf on
// Default over a floor on Ground. Along +x: a hidden box before a post; along -x: a box with its
// collider off before a pillar; along -z: a box on "Ignore Raycast" before a back wall. A ball
// floats above it all.
struct RayCase {
    const char* name;
    glm::vec3 origin;
    // Need not be a unit vector; distances stay in world units. The {0, 0, 7} case still expects
    // 5.5.
    glm::vec3 direction;
    float maxDistance;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    const char* expected; // "" for no hit
    float distance;
};

TEST_F(RaycastWorld, FirstHitFollowsMaskTriggersActivityAndLength) {
    Box("Gate", {0, 0, 3})->setIsTrigger(true);
    Box("Crate", {0, 0, 6});
    Box("Barrel", {0, 0, 9});
    Box("Shelf", {0, 2, 0}, {1, 0.2f, 1});
    // The top face is at -0.5 + 1 / 2 = 0, level with the horizontal rays from the origin, and
    // none of those is expected to report it.
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::NameToLayer("Ground"));
    Box("Hidden", {4, 0, 0})->gameObject()->SetActive(false);
    Box("Post", {8, 0, 0});
    Box("Off", {-4, 0, 0})->setEnabled(false);
    Box("Pillar", {-8, 0, 0});
    Box("Ignored", {0, 0, -4}, glm::vec3(1), Layers::kIgnoreRaycast);
    Box("Back", {0, 0, -8});
    GameObject* ball = scene->CreateGameObject("Ball");
    ball->transform()->setPosition({0, 10, 0});
    ball->AddComponent<SphereCollider>();

    const float inf = Physics::kInfinity;
    const std::uint32_t all = Layers::kDefaultRaycastMask;
    const std::uint32_t ground = Layers::GetMask({"Ground"});
    using Q = QueryTriggerInteraction;
    // Near faces give the distances: Crate is met at 6 - 0.5 = 5.5, so lengths of 5.4 and 5.6 fall
    // on either side of it. A collider that holds the origin is passed over: from z = 6 the next
    // face is Barrel's at 8.5, 2.5 away, and backwards from z = 6.4 it is Gate's far face at 3.5,
    // 2.9 away. Downwards from y = 5, Shelf's top is 2 + 0.1 = 2.1, hence 2.9.
    const RayCase cases[] = {
        {"triggers hit by default", {0, 0, 0}, {0, 0, 1}, inf, all, Q::UseGlobal, "Gate", 2.5f},
        {"triggers ignored", {0, 0, 0}, {0, 0, 1}, inf, all, Q::Ignore, "Crate", 5.5f},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, inf, all, Q::Ignore, "Crate", 5.5f},
        {"too short", {0, 0, 0}, {0, 0, 1}, 5.4f, all, Q::Ignore, "", 0},
        {"just long enough", {0, 0, 0}, {0, 0, 1}, 5.6f, all, Q::Ignore, "Crate", 5.5f},
        {"origin inside a crate", {0, 0, 6}, {0, 0, 1}, inf, all, Q::UseGlobal, "Barrel", 2.5f},
        {"inside, leaving backwards",
         {0.3f, 0.2f, 6.4f},
         {0, 0, -1},
         inf,
         all,
         Q::UseGlobal,
         "Gate",
         2.9f},
        {"origin inside a ball", {0.3f, 10.2f, 0.1f}, {-1, 0, 0}, inf, all, Q::UseGlobal, "", 0},
        {"default mask", {0, 5, 0}, {0, -1, 0}, inf, all, Q::UseGlobal, "Shelf", 2.9f},
        {"ground mask", {0, 5, 0}, {0, -1, 0}, inf, ground, Q::UseGlobal, "Floor", 5.0f},
        {"inactive object", {0, 0, 0}, {1, 0, 0}, inf, all, Q::UseGlobal, "Post", 7.5f},
        {"disabled collider", {0, 0, 0}, {-1, 0, 0}, inf, all, Q::UseGlobal, "Pillar", 7.5f},
        {"ignore raycast layer", {0, 0, 0}, {0, 0, -1}, inf, all, Q::UseGlobal, "Back", 7.5f},
        {"explicit ignore raycast",
         {0, 0, 0},
         {0, 0, -1},
         inf,
         1u << Layers::kIgnoreRaycast,
         Q::UseGlobal,
         "Ignored",
         3.5f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found =
            Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        // An ASSERT returns from the test, so a wrong hit or miss also ends the cases after it.
        ASSERT_EQ(found, std::string(c.expected) != "");
        if (found) {
            EXPECT_EQ(hit.collider->name(), c.expected);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            const glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
            EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0.0f, 1e-3f);
            // Holds because these rays meet their faces head on; a slanted case added to the table
            // would fail here even with the right hit.
            EXPECT_NEAR(glm::dot(hit.normal, -glm::normalize(c.direction)), 1.0f, 1e-3f);
            EXPECT_EQ(hit.transform, hit.collider->transform());
            EXPECT_EQ(hit.rigidbody, nullptr);
        }
    }
}

// A ray with no trigger argument follows the global setting, and an explicit Collide outranks it.
// The setting stays off to the end, so the last query finds the gate because it has become solid.
TEST_F(RaycastWorld, GlobalTriggerSettingAndMovedColliders) {
    BoxCollider* gate = Box("Gate", {0, 0, 3});
    gate->setIsTrigger(true);
    Box("Crate", {0, 0, 6});
    RaycastHit hit;
    Physics::setQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                 Layers::kDefaultRaycastMask, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->name(), "Gate");

    // A query sees a transform moved in the same frame, and a collider made solid again.
    gate->setIsTrigger(false);
    gate->transform()->setPosition({0, 0, 1.5f});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, gate);
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

TEST_F(RaycastWorld, ScaledRotatedAndParentedShapes) {
    GameObject* parent = scene->CreateGameObject("Parent");
    parent->transform()->setPosition({0, 0, 10});
    parent->transform()->setLocalScale({2, 2, 2});
    GameObject* child = scene->CreateGameObject("Ball", parent->transform());
    child->transform()->setLocalPosition({0, 0, -1});       // world z = 8
    child->AddComponent<SphereCollider>()->setRadius(0.5f); // world radius 1

    BoxCollider* slab = Box("Slab", {10, 0, 0}, {2, 1, 1});
    slab->transform()->setLocalEulerAngles({0, 90, 0}); // its 2-unit side now runs along z

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Ball");
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({10, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, slab);
    // From z = -5 to the turned slab's face at -1. Unturned, the face would be at -0.5 and the
    // distance 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    const Bounds bounds = slab->bounds();
    EXPECT_NEAR(glm::distance(bounds.center, glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(bounds.extents, glm::vec3(0.5f, 0.5f, 1.0f)), 0.0f, 1e-4f);
}

// A mesh triangle stops a ray that comes at its front and lets through one from behind. A ray that
// starts inside the cube therefore meets backs alone and leaves without a hit.
TEST_F(RaycastWorld, MeshesAreHitOnTheirFrontFacesOnly) {
    GameObject* ground = scene->CreateGameObject("Ground");
    ground->transform()->setPosition({0, 1, 0});
    ground->AddComponent<MeshCollider>()->setPrimitive("plane");
    GameObject* crate = scene->CreateGameObject("Crate");
    crate->transform()->setPosition({30, 0, 0});
    crate->AddComponent<MeshCollider>()->setPrimitive("cube");

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({1, -5, 1}, {0, 1, 0}, hit)) << "the plane's back";
    EXPECT_FALSE(Physics::Raycast({5.5f, 5, 0}, {0, -1, 0}, hit)) << "beside the 10 x 10 plane";

    ASSERT_TRUE(Physics::Raycast({20, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({30, 0, 0}, {1, 0, 0}, hit)) << "from inside the cube";
}

// The cart has a body but no collider, the wheel a collider but no body. The hit names the wheel's
// collider, while its transform and rigidbody are the cart's. The wheel's world z is 5 - 1 = 4,
// its near face 3.5.
TEST_F(RaycastWorld, ChildColliderOfABodyReportsTheBody) {
    GameObject* cart = scene->CreateGameObject("Cart");
    cart->transform()->setPosition({0, 0, 5});
    auto* body = cart->AddComponent<Rigidbody>();
    body->setUseGravity(false);
    GameObject* wheel = scene->CreateGameObject("Wheel", cart->transform());
    wheel->transform()->setLocalPosition({0, 0, -1});
    wheel->setLayer(Layers::NameToLayer("Zombie"));
    wheel->AddComponent<BoxCollider>();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Wheel");
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_EQ(hit.transform, cart->transform());
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                  Layers::GetMask({"Ground"})))
        << "the child's own layer decides, not the body's";
}

// Three frames with four rays each must leave three warnings, not one per query. The zero
// direction and the NaN origin count as one kind of bad ray and share a warning.
TEST_F(RaycastWorld, BadInputHitsNothingAndWarnsOnce) {
    BoxCollider* negative = Box("Negative", {0, 0, 5}, {-1, 1, 1});
    // Built at x = 3 and then moved, so a pose kept from before the move would show up as a hit at
    // 2.5 on the x ray.
    Box("Lost", {3, 0, 0})->transform()->setPosition({NAN, 0, 0});
    RaycastHit hit;
    for (int frame = 0; frame < 3; ++frame) {
        runtime.Step(1.0 / 60);
        EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
        EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
        EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
        EXPECT_FALSE(Physics::Raycast({NAN, 0, 0}, {0, 0, 1}, hit));
    }
    EXPECT_EQ(Warnings(), 3) << "negative size, non-finite position, bad ray: once each";
    EXPECT_TRUE(Debug::CaptureContains("Negative"));
    EXPECT_TRUE(Debug::CaptureContains("Lost"));

    negative->setSize({1, 1, 1}); // fixed: it takes part again
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, negative);
}

TEST_F(RaycastWorld, AScaleThatTakesAMeshBeyondAFloatIsRefusedWithAWarning) {
    // Each number is ordinary on its own: vertices a million out and a scale of 1e35.
    GameObject* vast = scene->CreateGameObject("Vast");
    vast->transform()->setLocalScale({1e35f, 1, 1});
    // 1e6 * 1e35 = 1e41, while a float ends near 3.4e38. The order 0, 2, 1 turns the triangle's
    // front upwards, towards the ray.
    vast->AddComponent<MeshCollider>()->SetMesh({{-1e6f, 0, -1}, {1e6f, 0, -1}, {0, 0, 1}},
                                                {0, 2, 1});
    GameObject* fine = scene->CreateGameObject("Fine");
    fine->transform()->setLocalScale({10, 1, 1});
    // Below the vast mesh's plane at y = 0. Were that one still in the world, the ray from y = 5
    // would meet it first, at 5 rather than 7.
    fine->transform()->setPosition({0, -2, 0});
    fine->AddComponent<MeshCollider>()->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {0, 2, 1});
    runtime.Step(1.0 / 60);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Fine") << "the vast one takes no part";
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(Debug::CaptureContains("beyond the range of a float"));
}

// No step runs in this test, so the queries themselves must bring the collider up to date. The
// near face follows the edits: 5 - 0.5 = 4.5, 8 - 0.5 = 7.5, then 8 - 3 / 2 = 6.5.
TEST_F(RaycastWorld, EachKindOfEditReachesTheNextRayWithoutAStep) {
    BoxCollider* box = Box("Crate", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    box->transform()->setPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f) << "moved";

    BoxCollider::StaticType().FindField("size")->Set(box, FieldValue(glm::vec3(1, 1, 3)));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f) << "resized through its reflected field";

    box->gameObject()->setLayer(Layers::kIgnoreRaycast);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "on a layer the mask leaves out";
    box->gameObject()->setLayer(Layers::kDefault);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));

    box->setIsTrigger(true);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                  Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore))
        << "a trigger now";
}

// The rider sits at (0, 3, 5) in the world, and a ray at y = 3 passes above the cart's box, which
// ends at y = 0.5. What the ray finds is therefore the rider's own shape, which must follow the
// cart's transform.
TEST_F(RaycastWorld, ControllerRidingABodyIsHitWhereTheStepLeftIt) {
    GameObject* cart = scene->CreateGameObject("Cart");
    cart->transform()->setPosition({0, 0, 5});
    auto* body = cart->AddComponent<Rigidbody>();
    body->setUseGravity(false);
    cart->AddComponent<BoxCollider>();
    // A controller never joins a body: the body's motion moves it only through the transforms.
    GameObject* rider = scene->CreateGameObject("Rider", cart->transform());
    rider->transform()->setLocalPosition({0, 3, 0});
    rider->AddComponent<CharacterController>();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    body->setVelocity({0, 0, 10});
    // A frame of 1/60 s need not contain a fixed step, so frames run until one moves the cart. The
    // exact comparison works because z stays the 5.0 that was set until then. Ten frames bound the
    // wait, and the ASSERT below reports a cart that stood still.
    for (int frame = 0; frame < 10 && cart->transform()->position().z == 5.0f; ++frame) {
        runtime.Step(1.0 / 60);
    }
    const float z = cart->transform()->position().z;
    ASSERT_GT(z, 5.0f);
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Rider");
    EXPECT_NEAR(hit.distance, z - 0.5f, 1e-3f);
}

TEST_F(RaycastWorld, SceneDataSetsColliderFields) {
    const nlohmann::json data = nlohmann::json::parse(R"({
        "name": "Loaded",
        "objects": [
            {"name": "Door", "position": [0, 0, 5],
             "components": [{"type": "BoxCollider", "size": [1, 2, 4], "center": [0, 0, 1]}]},
            {"name": "Zone", "position": [5, 0, 0],
             "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]}
        ]})");
    std::string error;
    std::unique_ptr<Scene> loaded = SceneLoader::LoadJson(data, "inline", error);
    // Checked before the move into StartScene, which hands the scene to the runtime. From there on
    // the fixture's scene pointer no longer names the active scene.
    ASSERT_NE(loaded, nullptr) << error;
    runtime.StartScene(std::move(loaded));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f); // 5 + 1 - 4 / 2
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, Physics::kInfinity,
                                  Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

// A collider's triangles may come from a mesh file named in scene data, as the figures' clothes
// do, alone or beside its own list; a name with no file fails the load and says which.
TEST_F(RaycastWorld, AMeshColliderTakesItsSharedMeshFromAFile) {
    namespace fs = std::filesystem;
    // The root is shared by the whole test process, so it is put back before a check on the loaded
    // scenes can leave the test early.
    const std::string savedRoot = Assets::Root();
    const fs::path root = fs::temp_directory_path() / "shared-collision-mesh";
    fs::create_directories(root / "meshes");
    // A 2 x 2 square facing up at y = 0, around the origin.
    const std::vector<glm::vec3> vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    const std::vector<glm::vec3> normals(4, glm::vec3(0, 1, 0));
    // Two triangles along the diagonal from 0 to 2, both wound to face up, since the rays come
    // from above and backs are not hit.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
    MeshFile::Arrays arrays;
    arrays.vertices = vertices;
    arrays.normals = normals;
    arrays.indices = indices;
    std::string error;
    ASSERT_TRUE(MeshFile::Write((root / "meshes" / "Pad.mesh").string(), arrays, error)) << error;
    Assets::SetRoot(root.string());
    Assets::ClearCache();

    const nlohmann::json data = nlohmann::json::parse(R"({
        "name": "Loaded",
        "objects": [
            {"name": "Pad", "position": [0, 1, 0],
             "components": [{"type": "MeshCollider", "sharedMesh": "Pad"}]},
            {"name": "Both", "position": [10, 0, 0],
             "components": [{"type": "MeshCollider", "sharedMesh": "Pad",
                             "vertices": [[0, 3, 0], [0, 3, 1], [1, 3, 0]],
                             "triangles": [0, 1, 2]}]}
        ]})");
    // Both loads run while the temporary root is set, and are judged after the root is restored
    // and the folder removed. The rays below thus run with the mesh file already gone.
    std::unique_ptr<Scene> loaded = SceneLoader::LoadJson(data, "inline", error);
    const nlohmann::json missing = nlohmann::json::parse(R"({"name": "Missing", "objects": [
        {"name": "Gap", "components": [{"type": "MeshCollider", "sharedMesh": "NoSuchPad"}]}]})");
    std::string missingError;
    const bool missingLoaded = SceneLoader::LoadJson(missing, "inline", missingError) != nullptr;
    Assets::SetRoot(savedRoot);
    Assets::ClearCache();
    fs::remove_all(root);
    ASSERT_NE(loaded, nullptr) << error;
    runtime.StartScene(std::move(loaded));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Pad");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({1.5f, 5, 0}, {0, -1, 0}, hit)) << "beside the square";
    // The object's own triangle covers x + z <= 1 at height 3. The offset (0.2, 0.2) is inside it,
    // giving 5 - 3 = 2; (0.8, 0.8) sums to 1.6 and falls through to the square at height 0, giving
    // 5.
    ASSERT_TRUE(Physics::Raycast({10.2f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f) << "its own triangle, above the shared square";
    ASSERT_TRUE(Physics::Raycast({10.8f, 5, 0.8f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f) << "the shared square beside its own triangle";

    EXPECT_FALSE(missingLoaded);
    EXPECT_NE(missingError.find("NoSuchPad"), std::string::npos) << missingError;
}

} // namespace

namespace {

// Rays straight down onto a ground like the levels' (a box 300 wide and 0.1 thick, made by
// scaling a 10 x 0.1 x 10 box 30 times) from 1.2 above, over a patch of spots.
int MissesOnWideThinGround(Scene& scene, glm::vec3 boxSize, glm::vec3 scale) {
    // Destroyed before the return, so that a second call does not also hit the first ground.
    GameObject* ground = scene.CreateGameObject("Ground");
    ground->transform()->setLocalScale(scale);
    auto* box = ground->AddComponent<BoxCollider>();
    // Puts the top face at y = 0: a centre at -0.05 plus half of 0.1. A ray from 1.2 then needs
    // 1.2 of its 1.5 length.
    box->setCenter({0.0f, -boxSize.y * 0.5f, 0.0f});
    box->setSize(boxSize);
    int misses = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const glm::vec3 from{-19.4f + 0.1f * i, 1.2f, -2.2f + 0.1f * j};
            RaycastHit hit;
            misses += Physics::Raycast(from, {0.0f, -1.0f, 0.0f}, hit, 1.5f) ? 0 : 1;
        }
    }
    Lifecycle::DestroyNow(*ground);
    return misses;
}

} // namespace

// Both calls describe the same 300 x 0.1 x 300 ground, first by scale and then by size alone, so a
// miss in just one of them points to the scaling. Each call casts 40 x 40 = 1600 rays.
TEST_F(RaycastWorld, StraightDownOntoAWideThinGroundNeverMisses) {
    EXPECT_EQ(MissesOnWideThinGround(*scene, {10.0f, 0.1f, 10.0f}, {30.0f, 1.0f, 30.0f}), 0);
    EXPECT_EQ(MissesOnWideThinGround(*scene, {300.0f, 0.1f, 300.0f}, {1.0f, 1.0f, 1.0f}), 0);
}
