// Reading JSON from outside: every fault is a message naming the source, never an exception.
#include "platform/core/JsonFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Nested(3) gives "[[[]]]": valid JSON whose only fault can be its depth.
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
             std::string s;
             // The loop runs to the limit inclusive, which opens kMaxJsonDepth + 1 objects. As
             // many braces close them below, so the text is well formed and only its depth can be
             // refused.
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
        // Finding the text at position 0 means that the message starts with the source name.
        EXPECT_EQ(error.rfind("scene.json: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(JsonFile, NestingAtTheLimitAndBracketsInsideTextsAreFine) {
    nlohmann::json out;
    std::string error;
    EXPECT_TRUE(ParseJson(Nested(kMaxJsonDepth), "a.json", out, error)) << error;
    // The text is one JSON string: 1000 brackets, an escaped quote and one more bracket. A depth
    // count has to skip strings and must not take the escaped quote for the end of one.
    const std::string brackets = "\"" + std::string(1000, '[') + "\\\"[\"";
    EXPECT_TRUE(ParseJson(brackets, "b.json", out, error)) << error;
    // 1000 brackets, the quote without its backslash and the last bracket make 1002.
    EXPECT_EQ(out.get<std::string>().size(), 1002u);
}

TEST(JsonFile, ADirectoryOrAMissingFileIsRefusedByName) {
    const auto dir = std::filesystem::temp_directory_path() / "checkpoint-json-dir";
    std::filesystem::create_directories(dir);
    // A directory is the awkward case, as some platforms open one like a file and fail only on
    // reading.
    for (const std::string& path : {dir.string(), (dir / "missing.json").string()}) {
        nlohmann::json out;
        std::string error;
        EXPECT_FALSE(ReadJsonFile(path, out, error));
        EXPECT_EQ(error.rfind(path + ": cannot be read", 0), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
