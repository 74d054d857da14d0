// Scene data: what the loader builds, and the faults it refuses with a message that says where.
#include "TestComponents.h"
#include "platform/PlatformRuntime.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/Objects.h"
#include "platform/data/SceneLoader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// Feeds small JSON scenes to the loader and checks what comes back: the object tree, component
// fields, references and event bindings, or for a bad scene a null result and a message. The
// fixture points the asset root at the test data, so prefabs a scene names are looked up there.
// Tests that fire events or instantiate prefabs first hand the scene to the runtime, and go on
// using raw pointers taken before the move. Recorder, the test component, writes to one journal
// shared by its instances, so a test clears it just before the step it watches.
class SceneLoading : public ::testing::Test {
protected:
    // The asset root is static and outlives the test. Without the saved value, later tests in the
    // same process would go on looking in the test data.
    void SetUp() override {
        savedRoot = Assets::Root();
        Assets::SetRoot(CHECKPOINT_TEST_DATA);
    }
    void TearDown() override { Assets::SetRoot(savedRoot); }

    // Malformed JSON throws from the parse and never reaches error, so scenes given here must be
    // well formed and wrong only in content. The name test.json is the label that messages start
    // with.
    std::unique_ptr<Scene> Load(const std::string& text, std::string& error) {
        return SceneLoader::LoadJson(json::parse(text), "test.json", error);
    }

    // A new fixture is made for each test, so no scene carries over from one to the next.
    // StartScene takes ownership of the scene it is given.
    PlatformRuntime runtime;
    std::string savedRoot;
};

TEST_F(SceneLoading, BuildsObjectsFieldsReferencesAndBindings) {
    std::string error;
    // Manager refers to Other, which comes after it in the list, so references can only be
    // resolved once the whole tree exists. The targets mix the two forms: "#door" finds an object
    // by id, "Door/Leaf" by its path of names.
    auto scene = Load(R"({"name": "Menu", "objects": [
        {"name": "Door", "id": "door", "layer": "Ground", "tag": "Interactable",
         "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "children": [{"name": "Leaf", "active": false}]},
        {"name": "Manager", "components": [{"type": "Recorder", "speed": 4, "pings": 2,
          "secret": 9, "target": "#door", "points": ["Door", "Door/Leaf", null],
          "partner": "Other", "enabled": false,
          "onPing": [{"target": "Other", "method": "Shout", "arg": "hi"},
                     {"target": "Other", "type": "Recorder", "method": "Ping"}]}]},
        {"name": "Other", "components": [{"type": "Recorder"}]}
    ]})",
                      error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->name(), "Menu");
    GameObject* door = scene->FindByPath("Door");
    ASSERT_NE(door, nullptr);
    // The scene gives the layer by name and the object holds its number: "Ground" becomes 6.
    EXPECT_EQ(door->layer(), 6);
    EXPECT_EQ(door->tag(), "Interactable");
    EXPECT_FALSE(scene->FindByPath("Door/Leaf")->activeSelf());
    EXPECT_FLOAT_EQ(door->transform()->localEulerAngles().y, 90.0f);

    auto* manager = scene->FindByPath("Manager")->GetComponent<Recorder>();
    auto* other = scene->FindByPath("Other")->GetComponent<Recorder>();
    EXPECT_EQ(manager->speed, 4.0f);
    EXPECT_EQ(manager->target.get(), door);
    // A null in a list keeps its place as an empty reference, so the three entries stay three and
    // later ones do not shift.
    ASSERT_EQ(manager->points.size(), 3u);
    // The text names an object, but the field's type decides what is stored: here the object's
    // transform, and for partner below its Recorder.
    EXPECT_EQ(manager->points[1].get(), scene->FindByPath("Door/Leaf")->transform());
    EXPECT_FALSE(manager->points[2]);
    EXPECT_EQ(manager->partner.get(), other);
    EXPECT_FALSE(manager->enabled());
    EXPECT_EQ(Recorder::StaticType().FindField("secret")->Get(manager), FieldValue(9));

    // Moving the unique_ptr changes only the owner. The scene stays where it is in memory, so
    // manager and other remain valid.
    runtime.StartScene(std::move(scene));
    // Cleared after the start, so that the first entry read below comes from the event and not
    // from the scene starting up.
    Recorder::Journal().clear();
    manager->onPing.Invoke();
    // The scene sets pings to 2 on Manager and leaves it out on Other, so a count of 1 here shows
    // that the binding called its target and not the event's owner.
    EXPECT_EQ(other->pings, 1);
    EXPECT_EQ(Recorder::Journal().front(), "Other.Shout:hi");
}

TEST_F(SceneLoading, PrefabInstancesResolveInsideThemselvesAndTakeOverrides) {
    std::string error;
    // Anna's Recorder entry is merged into the one her prefab already has: the same component ends
    // up with speed 1.5 from the scene and a target that only the prefab gives. Ben has no entry
    // and keeps the prefab's 3.5.
    auto scene = Load(R"({"objects": [
        {"prefab": "TestCharacter", "name": "Anna", "position": [0, 0, 5],
         "components": [{"type": "Recorder", "speed": 1.5}],
         "overrides": {"Body": {"active": false}}},
        {"prefab": "TestCharacter", "name": "Ben"},
        {"name": "Spawner", "components": [{"type": "Recorder", "effect": "TestCharacter",
                                            "target": "Anna/Body/Head"}]}
    ]})",
                      error);
    ASSERT_TRUE(scene) << error;
    GameObject* anna = scene->FindByPath("Anna");
    GameObject* ben = scene->FindByPath("Ben");
    ASSERT_TRUE(anna && ben);
    auto* annaRecorder = anna->GetComponent<Recorder>();
    EXPECT_EQ(annaRecorder->speed, 1.5f);
    EXPECT_EQ(ben->GetComponent<Recorder>()->speed, 3.5f);
    // Both instances come from the same prefab text, yet Anna's target is Anna's Head and Ben's is
    // Ben's. A prefab's relative paths and ids are looked up within each instance.
    EXPECT_EQ(annaRecorder->target.get(), scene->FindByPath("Anna/Body/Head"));
    EXPECT_EQ(annaRecorder->partner.get(), annaRecorder); // "#self" is the instance's own id
    EXPECT_EQ(ben->GetComponent<Recorder>()->target.get(), scene->FindByPath("Ben/Body/Head"));
    EXPECT_EQ(scene->FindByPath("Ben/Body")->GetComponent<Recorder>()->target.get(), ben);
    EXPECT_FALSE(scene->FindByPath("Anna/Body")->activeSelf());
    EXPECT_EQ(anna->tag(), "walkthrough");

    auto* spawner = scene->FindByPath("Spawner")->GetComponent<Recorder>();
    ASSERT_TRUE(spawner->effect);
    runtime.StartScene(std::move(scene));
    Recorder::Journal().clear();
    // glm takes w first, so this quaternion is no rotation.
    GameObject* made = Instantiate(spawner->effect, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(made->GetComponent<Recorder>()->target.get()->name(), "Head");
    EXPECT_EQ(Recorder::Journal().front(), "Character.Awake"); // awake at once
}

TEST_F(SceneLoading, APrefabReachesItsSceneThroughRootPaths) {
    // The checkpoint prefab names the HUD's buttons that way; a relative path of the same
    // text stays inside the instance and does not resolve.
    auto scene = std::make_unique<Scene>("Test");
    GameObject* hud = scene->CreateGameObject("Hud");
    GameObject* button = scene->CreateGameObject("Button");
    button->transform()->SetParent(hud->transform());
    // Kept for the object count at the end, since the unique_ptr is empty after the move.
    Scene* running = scene.get();
    runtime.StartScene(std::move(scene));
    auto reaching = std::make_shared<Prefab>(
        json::parse(
            R"({"name": "Room", "components": [{"type": "Recorder", "target": "/Hud/Button"}]})"),
        "room.json");
    // With a null parent the instance stands at the scene root. Its target starts with a slash, so
    // the lookup begins at the root too and finds the button outside the prefab.
    GameObject* room = Instantiate(reaching, nullptr);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetComponent<Recorder>()->target.get(), button);

    auto inside = std::make_shared<Prefab>(
        json::parse(
            R"({"name": "Room", "components": [{"type": "Recorder", "target": "Hud/Button"}]})"),
        "inside.json");
    EXPECT_EQ(Instantiate(inside, nullptr), nullptr);
    // Instantiate has no error parameter. It returns null, and the reason is read from the
    // captured debug output.
    EXPECT_TRUE(Debug::CaptureContains("reference 'Hud/Button' does not resolve"));
    auto nowhere = std::make_shared<Prefab>(
        json::parse(
            R"({"name": "Room", "components": [{"type": "Recorder", "target": "/Nowhere"}]})"),
        "nowhere.json");
    EXPECT_EQ(Instantiate(nowhere, nullptr), nullptr);
    EXPECT_TRUE(Debug::CaptureContains("reference '/Nowhere' does not resolve"));
    // Hud, Button and Room make three, children included. The two refused instances added nothing.
    EXPECT_EQ(running->objects().size(), 3u);
}

TEST_F(SceneLoading, FaultsAreRefusedWithTheirPlace) {
    struct Case {
        const char* scene;
        const char* message;
    };
    // Each message is a fragment to be found within the error, so a case gives only the part it is
    // about. For a nested object the place is its full path, as in 'A/B'. The value 3000000000 is
    // a whole number but above 2147483647, the largest 32-bit int, so it gets its own message and
    // not "expected int".
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "test.json: object 'A': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "sped": 1}]}]})",
         "object 'A': component Recorder has no field 'sped'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "speed": "fast"}]}]})",
         "object 'A': component Recorder, field 'speed': expected float, found \"fast\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "pings": 1.5}]}]})",
         "field 'pings': expected int"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "pings": 3000000000}]}]})",
         "field 'pings': value 3000000000 is out of the 32-bit range"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
             {"type": "Recorder", "target": "A/C"}]}]}]})",
         "object 'A/B': component Recorder, field 'target': reference 'A/C' does not resolve"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "partner": "B"}]},
                         {"name": "B"}]})",
         "field 'partner': 'B' has no Recorder"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "effect": "Gone"}]}]})",
         "field 'effect': prefab 'Gone' does not resolve"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder",
             "onPing": [{"target": "A", "method": "Dance"}]}]}]})",
         "field 'onPing': no component on 'A' has a method 'Dance'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder",
             "onPing": [{"target": "A", "method": "Shout"}]}]}]})",
         "method 'Shout' takes another argument, found none"},
        {R"({"objects": [{"name": "A", "layer": "Lava"}]})", "object 'A': unknown layer \"Lava\""},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "object 'A': unknown key 'colour'"},
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "object 'B': id 'x' is used twice"},
        {R"({"objects": [{"prefab": "Missing"}]})", "prefab 'Missing': "},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "'position' must be [x, y, z]"},
        {R"({"things": []})", "a scene is an object with a list \"objects\""},
    };
    // The checks do not stop the loop, so one failing case does not hide those after it, and error
    // starts empty for each.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Load(c.scene, error), nullptr) << c.scene;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "scene: " << c.scene << "\nerror: " << error << "\nwanted: " << c.message;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // starts-with test.
        EXPECT_EQ(error.rfind("test.json", 0), 0u) << error; // every message names the file
    }
}

TEST_F(SceneLoading, FileErrorsNameTheFile) {
    std::string error;
    EXPECT_EQ(SceneLoader::LoadFile(CHECKPOINT_TEST_DATA "/no_such_scene.json", error), nullptr);
    EXPECT_NE(error.find("no_such_scene.json: cannot be read"), std::string::npos) << error;
    // This file has to be present and readable in the test data, or the message would be about
    // reading and not about JSON.
    EXPECT_EQ(SceneLoader::LoadFile(CHECKPOINT_TEST_DATA "/failing.scn", error), nullptr);
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
}

TEST_F(SceneLoading, AFailedInstanceLeavesNothingBehind) {
    auto scene = std::make_unique<Scene>("Test");
    Scene* running = scene.get();
    GameObject* parent = scene->CreateGameObject("Parent");
    runtime.StartScene(std::move(scene));
    // The root and its child are sound and only the reference fails, so the refusal concerns an
    // instance that has several objects to leave out.
    auto broken =
        std::make_shared<Prefab>(json::parse(R"({"name": "Broken", "children": [{"name": "Kid"}],
                        "components": [{"type": "Recorder", "target": "Nowhere"}]})"),
                                 "broken.json");
    EXPECT_EQ(Instantiate(broken, parent->transform()), nullptr);
    EXPECT_EQ(running->objects().size(), 1u);
    // Checked apart from the scene's count: the parent keeps its own list of children, and an
    // entry left there would point at an object the scene no longer has.
    EXPECT_EQ(parent->childCount(), 0);
    // The message joins the prefab's label with the path the object would have had in the scene,
    // parent included.
    EXPECT_TRUE(Debug::CaptureContains("broken.json: object 'Parent/Broken'"));
}

} // namespace
