// Asset names from scene data never lead out of the asset folder, and print safely.
#include "platform/core/Asset.h"
#include "platform/core/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(AssetNames, OnlyRelativeNamesInsideTheFolderAreValid) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The s suffix keeps bytes after a NUL: as a plain literal, the last name would shrink to
    // "Zombie" and be valid. "a/.." is refused although it only leads back to the folder itself.
    const Case cases[] = {
        {"Zombie", true},
        {"ui/button", true},
        {"a..b", true}, // dots inside a step are no step up
        {"..x/y", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../b", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"../../../../../../etc/passwd\0"s, false},
        {"Zombie\0.json"s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Assets::IsValidName(c.name), c.valid) << Printable(c.name);
    }
}

TEST(AssetNames, LoadRefusesAnEscapingNameAndPrintsItWhole) {
    std::string error;
    EXPECT_EQ(Assets::Load("prefab", "../../../../../../etc/passwd\0"s, error), nullptr);
    // The NUL shows as a backslash and a zero, so the message runs on past it.
    EXPECT_EQ(error, "'../../../../../../etc/passwd\\0' is not a prefab name: asset names are "
                     "relative paths inside their folder under assets/");
}

TEST(PrintableText, EscapesControlBytesAndKeepsUtf8) {
    // The backslash is doubled too, so a typed backslash and zero cannot pass for an escaped NUL.
    EXPECT_EQ(Printable("a\0b\n\x1b[2J\\"s), "a\\0b\\n\\x1b[2J\\\\");
    // The skull is f0 9f 92 80 in UTF-8; bytes from 80 up must pass unescaped.
    EXPECT_EQ(Printable("💀 Zombie"), "💀 Zombie");
}

} // namespace
