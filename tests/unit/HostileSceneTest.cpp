// Damaged or hostile scene files end the game with a message naming the file and exit 2,
// never a crash, a hang or a runaway allocation.
#include "CheckpointProcess.h"
#include "platform/PlatformRuntime.h"

#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Feeds broken scenes to the loader in two ways. The first test writes files and runs the whole
// checkpoint program on each, checking the exit status and the output; the other two call
// SceneLoader in this process with JSON already built or parsed, and expect a null scene and an
// error text. Repeat and DeepChildren assemble the deep nesting as plain text, so the test needs
// no deep structure of its own.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// 20,000 children deep once overflowed the stack.
std::string DeepChildren(int depth) {
    // A depth of 1 gives {"objects": [{"name": "A", "children": []}]}. Each further depth adds an
    // object and an array, two JSON levels, so 20,000 children make about 40,000 levels.
    return R"({"objects": [)" + Repeat(R"({"name": "A", "children": [)", depth) +
           Repeat("]}", depth) + "]}";
}

TEST(HostileScenes, EndWithExitTwoAndAMessageNamingTheFile) {
    const std::string dir = ::testing::TempDir() + "hostile-scenes/";
    // Creates the parent directory too, which the files of the other cases are written into.
    std::filesystem::create_directories(dir + "a-directory.json");
    struct Case {
        const char* file;
        std::string text; // empty: the file is the directory made above
        const char* message;
    };
    const Case cases[] = {
        {"number.json", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
         "number overflow"},
        {"a-directory.json", "", "cannot be read (not a regular file)"},
        {"nul-prefab.json", R"({"objects": [{"prefab": "../../../../../../etc/passwd\u0000"}]})",
         "'../../../../../../etc/passwd\\0' is not a prefab name"},
        {"up-prefab.json", R"({"objects": [{"prefab": "../scenes/Level1"}]})",
         "'../scenes/Level1' is not a prefab name"},
        {"deep-children.json", DeepChildren(20000), "nested deeper than 256 levels"},
        {"deep-array.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Transform", "x": )" +
             Repeat("[", 100000) + Repeat("]", 100000) + "}]}]}",
         "nested deeper than 256 levels"},
        {"deep-object.json",
         R"({"objects": [{"name": "A", "tag": )" + Repeat(R"({"a": )", 100000) + "1" +
             Repeat("}", 100000) + "}]}",
         "nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + c.file;
        if (!c.text.empty()) {
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the program opens it.
            std::ofstream(path, std::ios::binary) << c.text;
        }
        // One frame is enough: a scene accepted by mistake ends soon and then fails on its status.
        const CheckpointRun run = RunCheckpoint("--scene " + path + " --frames 1");
        EXPECT_EQ(run.status, 2) << c.file << ": " << run.output;
        EXPECT_NE(run.output.find(path), std::string::npos) << c.file << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.file << ": " << run.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(HostileScenes, AHierarchyDeeperThanAnySceneIsRefusedWhole) {
    PlatformRuntime runtime;
    nlohmann::json object = {{"name", "Leaf"}};
    for (int i = 0; i < 200; ++i) {
        // Wraps from the inside out: Leaf ends up deepest and Level199 on top, 201 objects in all.
        // The braces around object make the array that children needs.
        object = {{"name", "Level" + std::to_string(i)}, {"children", {object}}};
    }
    std::string error;
    const nlohmann::json scene = {{"objects", {object}}};
    // Passing built JSON avoids the limit of 256 levels on a file's text, so the limit of 128 on
    // nested objects is the one that answers.
    EXPECT_EQ(SceneLoader::LoadJson(scene, "deep.json", error), nullptr);
    EXPECT_NE(error.find("deep.json"), std::string::npos) << error;
    EXPECT_NE(error.find("objects nest deeper than 128 levels"), std::string::npos) << error;
}

TEST(HostileScenes, ValuesNoFieldCanHoldAreRefusedNotConverted) {
    PlatformRuntime runtime;
    struct Case {
        const char* scene;
        const char* message;
    };
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, so it must be refused
    // before it is narrowed. A rotation of four zeros has length 0 and cannot be normalised to a
    // rotation.
    const Case cases[] = {
        {R"({"objects": [{"name": "Eye", "components": [{"type": "Camera",
             "fieldOfView": 1e39}]}]})",
         "is out of float range"},
        {R"({"objects": [{"name": "Eye", "position": [0, 1e39, 0]}]})", "position"},
        {R"({"objects": [{"name": "Eye", "rotation": [0, 0, 0, 0]}]})", "'rotation' must be"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SceneLoader::LoadJson(nlohmann::json::parse(c.scene), "values.json", error),
                  nullptr)
            << c.scene;
        EXPECT_NE(error.find("values.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
