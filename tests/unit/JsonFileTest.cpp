// Reading JSON from outside: every fault is a message naming the source, never an exception.
#include "platform/core/JsonFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Feeds ParseJson with texts built in memory and ReadJsonFile with files made under the temporary
// directory, then checks the returned flag together with the error text. Nested and ArrayOf build
// the large inputs, which sit just past or exactly on a limit taken from the header, or repeat one
// small item many times. Refusals must begin with the source's name. The tests that write files
// create their own directory and remove it at the end.
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonFile, RefusesWhatWouldThrowOrRecurseWithAMessageNamingTheSource) {
    struct Case {
        const char* what;
        std::string text;
        const char* message; // part of the error
    };
    const Case cases[] = {
        {"a number beyond a double", R"({"x": 1e999})", "not valid JSON"},
        {"bad syntax", R"({"x": )", "not valid JSON"},
        {"arrays nested too deep", Nested(kMaxJsonDepth + 1), "nested deeper than 256"},
        {"objects nested too deep",
         [] {
             // The loop runs kMaxJsonDepth + 1 times and as many closing braces follow the
             // innermost 1, so the text is well-formed and depth is the only ground for refusing
             // it.
             std::string s;
             for (int i = 0; i <= kMaxJsonDepth; ++i) {
                 s += R"({"a":)";
             }
             return s + "1" + std::string(kMaxJsonDepth + 1, '}');
         }(),
         "nested deeper than 256"},
    };
    for (const Case& c : cases) {
        nlohmann::json out;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, "scene.json", out, error)) << c.what;
        // rfind with position 0 can match only at the start, so it gives 0 when the message begins
        // with the source's name and npos otherwise.
        EXPECT_EQ(error.rfind("scene.json: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(JsonFile, NestingAtTheLimitAndBracketsInsideTextsAreFine) {
    nlohmann::json out;
    std::string error;
    EXPECT_TRUE(ParseJson(Nested(kMaxJsonDepth), "a.json", out, error)) << error;
    // Inside its quotes the text holds 1000 brackets, an escaped quote and one more bracket. The
    // escaped quote must not end the string, or the last bracket would count as nesting.
    // Unescaped, that is 1000 + 1 + 1 = 1002 characters.
    const std::string brackets = "\"" + std::string(1000, '[') + "\\\"[\"";
    EXPECT_TRUE(ParseJson(brackets, "b.json", out, error)) << error;
    EXPECT_EQ(out.get<std::string>().size(), 1002u);
}

TEST(JsonFile, ADirectoryOrAMissingFileIsRefusedByName) {
    const auto dir = std::filesystem::temp_directory_path() / "checkpoint-json-dir";
    std::filesystem::create_directories(dir);
    for (const std::string& path : {dir.string(), (dir / "missing.json").string()}) {
        nlohmann::json out;
        std::string error;
        EXPECT_FALSE(ReadJsonFile(path, out, error));
        EXPECT_EQ(error.rfind(path + ": cannot be read", 0), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

// Text of `count` copies of `item` in an array.
std::string ArrayOf(const std::string& item, std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes before each item but the first: three copies of [] give [[],[],[]].
        text += (i == 0 ? "" : ",") + item;
    }
    return text + "]";
}

TEST(JsonFile, TextThatWouldBlowUpInMemoryIsRefusedOnTheWay) {
    // Each is well under the file cap, yet its tree would take 20 to 32 times its size.
    const std::string cases[] = {ArrayOf("{}", 1u << 19), ArrayOf("[]", 1u << 19),
                                 ArrayOf(R"({"":[]})", 1u << 18), ArrayOf(R"("")", 1u << 19)};
    // With its comma an empty object takes 3 bytes, so 2^19 of them make 1,572,865 bytes of text,
    // brackets included.
    for (const std::string& text : cases) {
        nlohmann::json out;
        std::string error;
        // Only the first 8 characters go into the failure message, not megabytes of text.
        EXPECT_FALSE(ParseJson(text, "big.json", out, error)) << text.substr(0, 8);
        EXPECT_NE(error.find("big.json: its data would take more than"), std::string::npos)
            << error;
    }
    // The same shapes at a size the slack covers are ordinary data.
    nlohmann::json out;
    std::string error;
    EXPECT_TRUE(ParseJson(ArrayOf("{}", 1000), "small.json", out, error)) << error;
    EXPECT_EQ(out.size(), 1000u);
}

TEST(JsonFile, EveryShippedFileIsWellWithinTheCapAndItsMemoryBudget) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CHECKPOINT_ASSET_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        // Against a cap of 4 MiB this keeps each shipped file below 256 KiB.
        EXPECT_LT(entry.file_size() * 16, kMaxJsonFileBytes) << entry.path();
        nlohmann::json out;
        std::string error;
        EXPECT_TRUE(ReadJsonFile(entry.path().string(), out, error)) << error;
    }
}

TEST(JsonFile, AFileOverTheCapIsRefusedBeforeItIsRead) {
    const auto dir = std::filesystem::temp_directory_path() / "checkpoint-json-cap";
    std::filesystem::create_directories(dir);
    // At the cap exactly: an object and spaces. One byte more and it is not even opened; the
    // file is sparse, so only its size says what it holds.
    const auto atCap = dir / "at-cap.json";
    // The temporary stream closes at the end of the statement, so the two bytes are on disk before
    // the file is resized.
    std::ofstream(atCap) << "{}";
    std::filesystem::resize_file(atCap, kMaxJsonFileBytes);
    {
        // Opening for both reading and writing keeps the contents, where writing alone would
        // truncate the file. Growing it filled the rest with zero bytes, which are not JSON
        // whitespace, so spaces overwrite them from offset 2 up to the cap. The block closes the
        // stream before the file is read.
        std::fstream pad(atCap, std::ios::in | std::ios::out | std::ios::binary);
        pad.seekp(2);
        pad << std::string(kMaxJsonFileBytes - 2, ' ');
    }
    const auto overCap = dir / "over-cap.json";
    std::ofstream(overCap) << "{}";
    std::filesystem::resize_file(overCap, kMaxJsonFileBytes + 1);

    nlohmann::json out;
    std::string error;
    EXPECT_TRUE(ReadJsonFile(atCap.string(), out, error)) << error;
    EXPECT_FALSE(ReadJsonFile(overCap.string(), out, error));
    EXPECT_EQ(error, overCap.string() + ": larger than 4 MiB");
    std::filesystem::remove_all(dir);
}
