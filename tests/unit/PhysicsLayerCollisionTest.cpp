// Layers that ignore each other: read from the layer table, and honoured by triggers, the
// character controller and falling bodies, while ray casts still see both.
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks that a pair of ignored layers passes through each other in the simulation but stays
// visible to queries, and that the layer table file sets up such pairs. The fixture names two
// spare layers and starts an empty scene; its tests mark cloth and default as ignoring each other,
// place boxes and step the runtime before looking at the outcome. Names and ignored pairs belong
// to Layers, not to a scene, so whatever a test changes there has to be undone.
constexpr int kCloth = 20;
constexpr int kWalls = 21;

// Every test starts and ends with every pair touching.
class LayerCollisions : public ::testing::Test {
protected:
    LayerCollisions() {
        Debug::SetEchoToConsole(false);
        Layers::SetName(kCloth, "TestCloth");
        Layers::SetName(kWalls, "TestWalls");
        runtime.StartScene(std::make_unique<Scene>("Layers"));
        scene = runtime.activeScene();
    }
    // Only these two pairs are restored; a test that ignores another pair must add it here, or the
    // setting carries over into later tests in the same process.
    ~LayerCollisions() override {
        Layers::IgnoreCollision(kCloth, Layers::kDefault, false);
        Layers::IgnoreCollision(kCloth, kWalls, false);
        Layers::SetName(kCloth, "");
        Layers::SetName(kWalls, "");
    }

    GameObject* Box(const char* name, glm::vec3 at, glm::vec3 size, int layer, bool trigger) {
        GameObject* object = scene->CreateGameObject(name);
        object->setLayer(layer);
        object->transform()->setPosition(at);
        auto* box = object->AddComponent<BoxCollider>();
        box->setSize(size);
        box->setIsTrigger(trigger);
        return object;
    }
    // Each step is a sixtieth of a second, so 180 of them make three seconds.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            runtime.Step(1.0 / 60.0);
        }
    }

    PlatformRuntime runtime;
    Scene* scene = nullptr;
};

// Keeps every entry in order, repeats included, so comparing the whole list also catches a
// collider reported twice.
class EnterCounter : public Behaviour {
    REFLECT_COMPONENT(EnterCounter)
public:
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider* other) override { entered.push_back(other->name()); }
};

} // namespace

REFLECT_BEGIN(EnterCounter, Behaviour) {}

namespace {

TEST_F(LayerCollisions, ATriggerHearsOnlyTheLayersItTouchesAndRaysSeeEveryLayer) {
    Layers::IgnoreCollision(kCloth, Layers::kDefault);
    EXPECT_TRUE(Layers::GetIgnoreCollision(Layers::kDefault, kCloth)) << "both ways";
    EXPECT_FALSE(Layers::GetIgnoreCollision(kCloth, kWalls));
    GameObject* stop = Box("Stop", {0, 0, 0}, {2, 2, 2}, Layers::kDefault, true);
    auto* counter = stop->AddComponent<EnterCounter>();
    GameObject* coat = Box("Coat", {0, 0, 5.2f}, {0.6f, 1, 0.4f}, kCloth, false);
    GameObject* person = Box("Person", {0, 0, 4.8f}, {0.5f, 1, 0.4f}, Layers::kDefault, false);
    // Both boxes start beyond the trigger, which reaches from z -1 to 1, so moving them inside
    // afterwards is a real entry.
    Steps(2);
    coat->transform()->setPosition({0, 0, 0.2f}); // the person walks in, coat and all
    person->transform()->setPosition({0, 0, -0.2f});
    Steps(3);
    EXPECT_EQ(counter->entered, std::vector<std::string>{"Person"});

    RaycastHit hit;
    // The mask holds the cloth layer alone, so the person and the trigger cannot be hit. The
    // ignored pair is still in force here, which shows that a ray goes by its own mask and not by
    // the collision table.
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, -1}, hit, 10, 1u << kCloth,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Coat");
}

TEST_F(LayerCollisions, TheControllerWalksThroughAnIgnoredLayerAndFallingBodiesFallThroughIt) {
    Layers::IgnoreCollision(kCloth, Layers::kDefault);
    Box("Curtain", {0, 1, 2}, {4, 2, 0.2f}, kCloth, false);
    Box("Wall", {0, 1, 4}, {4, 2, 0.2f}, kWalls, false);
    GameObject* guard = scene->CreateGameObject("Guard");
    guard->transform()->setPosition({0, 0.05f, 0});
    auto* controller = guard->AddComponent<CharacterController>();
    Steps(1);
    // 120 moves of 0.05 would reach z 6 if nothing stood in the way. The curtain is centred at z 2
    // and the wall at z 4, so ending between 2.5 and 4 means the first was passed and the second
    // was not.
    for (int i = 0; i < 120; ++i) {
        controller->Move({0, 0, 0.05f});
        Steps(1);
    }
    const float z = guard->transform()->position().z;
    EXPECT_GT(z, 2.5f) << "through the curtain";
    EXPECT_LT(z, 4.0f) << "stopped by the wall";

    GameObject* crate = scene->CreateGameObject("Crate");
    crate->transform()->setPosition({6, 3, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    // At x 6 these lie clear of the curtain and wall, which end at x 2. They are added before the
    // next step, so the crate has not begun to fall when the tarp and floor appear below it.
    Box("Tarp", {6, 1, 0}, {3, 0.1f, 3}, kCloth, false);
    Box("Floor", {6, -2, 0}, {3, 0.1f, 3}, kWalls, false);
    Steps(180);
    const float y = crate->transform()->position().y;
    EXPECT_LT(y, 0.5f) << "through the tarp";
    EXPECT_GT(y, -2.0f) << "onto the floor";
}

TEST(LayerTable, ReadsIgnoredPairsByNameAndRefusesUnknownOnes) {
    const auto dir = std::filesystem::temp_directory_path() / "checkpoint-layer-table";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* error; // nullptr: the table loads
    };
    // The expected errors are searched for as parts of the message, so the wording around them may
    // change. The first table also pairs a layer with itself, which is allowed.
    const Case cases[] = {
        {R"({"20": "Sheet", "ignoreCollisions": [["Sheet", "Default"], ["Sheet", "Sheet"]]})",
         nullptr},
        {R"({"20": "Sheet", "ignoreCollisions": [["Sheet", "Nowhere"]]})",
         "pair [\"Sheet\",\"Nowhere\"] must name two known layers"},
        {R"({"20": "Sheet", "ignoreCollisions": [["Sheet"]]})", "must name two known layers"},
        {R"({"20": "Sheet", "ignoreCollisions": "Sheet"})", "must be a list of [layer, layer]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = (dir / "layers.json").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadTable reads it; opening it again in the next case replaces the old text.
        std::ofstream(path) << c.text;
        std::string error;
        const bool loaded = Layers::LoadTable(path, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(loaded) << error;
            EXPECT_TRUE(Layers::GetIgnoreCollision(20, Layers::kDefault));
            EXPECT_TRUE(Layers::GetIgnoreCollision(20, 20));
            EXPECT_FALSE(Layers::GetIgnoreCollision(20, 6));
            // The mask holds the layers that layer 20 still touches; bits 0 and 20 must both be
            // clear, one for each ignored pair.
            EXPECT_EQ(Layers::CollisionMask(1u << 20) & (1u | 1u << 20), 0u);
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // A table without the list touches everything again.
    const std::string path = (dir / "layers.json").string();
    // Loading replaces the ignored pairs instead of adding to them, so the pair from the first
    // case must be gone. This also leaves layer 20 touching the default layer for later tests.
    std::ofstream(path) << R"({"20": "Sheet"})";
    std::string error;
    ASSERT_TRUE(Layers::LoadTable(path, error)) << error;
    EXPECT_FALSE(Layers::GetIgnoreCollision(20, Layers::kDefault));
    Layers::SetName(20, "");
    std::filesystem::remove_all(dir);
}

} // namespace
