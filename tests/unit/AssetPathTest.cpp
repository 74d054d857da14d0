// An asset's file is found only inside its folder: a name too long for the system, a loop of
// links, a link leading out of the assets and a FIFO are each refused with a message naming the
// file, never with an abort or a hang. Huge pictures are refused from their header.
#include "platform/core/AssetPath.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Asset.h"
#include "platform/core/Runtime.h"
#include "platform/data/Prefab.h"
#include "platform/ui/backend/PngDecoder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One kind of asset: the folder its files are in and the extension the loader adds.
struct Kind {
    const char* kind;
    const char* folder;
    const char* extension;
};
// The tests go through the kinds in turn. mesh and collisionmesh share a folder and an extension,
// so they share one file on disk, and a test that makes it for the first must not make it again
// for the second.
constexpr std::array kKinds = {
    Kind{"prefab", "prefabs", ".json"},
    Kind{"material", "materials", ".json"},
    Kind{"mesh", "meshes", ".mesh"},
    Kind{"collisionmesh", "meshes", ".mesh"},
    Kind{"audioclip", "sounds", ".wav"},
    Kind{"texture", "textures", ".png"},
    Kind{"rendertexture", "rendertextures", ".json"},
    Kind{"animcontroller", "animation", ".json"},
};

// An assets folder of its own beside a folder outside it; put back on teardown.
class AssetPaths : public ::testing::Test {
protected:
    // The asset root is shared by the whole process, so it is saved here for TearDown to put back.
    // The folder carries the test's name to keep tests apart; the same name can recur from run to
    // run, so what an earlier run left is cleared first.
    void SetUp() override {
        savedRoot = Assets::Root();
        base = fs::temp_directory_path() /
               ("asset-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        root = base / "assets";
        outside = base / "outside";
        fs::create_directories(outside);
        for (const Kind& kind : kKinds) {
            fs::create_directories(root / kind.folder);
        }
        std::ofstream(outside / "Secret.json") << R"({"name": "Secret"})";
        Assets::SetRoot(root.string());
    }
    void TearDown() override {
        Assets::SetRoot(savedRoot);
        fs::remove_all(base);
    }

    PlatformRuntime runtime;
    std::string savedRoot;
    fs::path base, root, outside;
};

std::string LoadError(const std::string& kind, const std::string& name) {
    std::string error;
    EXPECT_EQ(Assets::Load(kind, name, error), nullptr) << kind << " " << name;
    return error;
}

TEST_F(AssetPaths, ANameTooLongForTheSystemIsRefusedByEveryLoader) {
    // Longer than the 255 bytes that common file systems allow one name. The path is looked for
    // without its extension, which comes after the name and so doesn't disturb the search.
    const std::string name(300, 'a');
    for (const Kind& kind : kKinds) {
        const std::string error = LoadError(kind.kind, name);
        EXPECT_NE(error.find("File name too long"), std::string::npos)
            << kind.kind << ": " << error;
        EXPECT_NE(error.find(std::string(kind.folder) + "/" + name), std::string::npos)
            << kind.kind << ": " << error;
    }
}

TEST_F(AssetPaths, ALoopOfLinksIsRefusedByEveryLoader) {
    for (const Kind& kind : kKinds) {
        const fs::path link = root / kind.folder / (std::string("Loop") + kind.extension);
        // The link points at its own name, so following it never ends. is_symlink looks at the
        // link itself without following it; the check is there for collisionmesh, whose link the
        // mesh round has already made.
        if (!fs::is_symlink(link)) {
            fs::create_symlink(link.filename(), link);
        }
        const std::string error = LoadError(kind.kind, "Loop");
        EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos)
            << kind.kind << ": " << error;
        EXPECT_NE(error.find(link.string()), std::string::npos) << kind.kind << ": " << error;
    }
}

TEST_F(AssetPaths, ALinkLeadingOutOfTheAssetsIsRefusedByEveryLoader) {
    fs::create_directory_symlink(outside, root / "prefabs" / "linked");
    for (const Kind& kind : kKinds) {
        const fs::path link = root / kind.folder / (std::string("Outside") + kind.extension);
        if (!fs::is_symlink(link)) {
            // Every kind links to the same JSON file, whatever its own format. The answer must
            // still be about the place, so the path is judged before the content is, and the
            // message names the link, not its target.
            fs::create_symlink(outside / "Secret.json", link);
        }
        const std::string error = LoadError(kind.kind, "Outside");
        EXPECT_NE(error.find(link.string() + ": leads outside"), std::string::npos)
            << kind.kind << ": " << error;
    }
    // A linked folder on the way leads out as surely as a linked file.
    EXPECT_NE(LoadError("prefab", "linked/Secret").find("leads outside"), std::string::npos);
}

TEST_F(AssetPaths, ALinkThatStaysInsideItsFolderLoads) {
    std::ofstream(root / "prefabs" / "Crate.json") << R"({"name": "Crate"})";
    // A relative target is resolved from the link's own folder, so this reaches the Crate.json
    // beside it.
    fs::create_symlink("Crate.json", root / "prefabs" / "Alias.json");
    std::string error;
    EXPECT_NE(Assets::Load("prefab", "Alias", error), nullptr) << error;
}

TEST_F(AssetPaths, AnAssetsFolderReachedThroughALinkStillHoldsItsAssets) {
    std::ofstream(root / "prefabs" / "Crate.json") << R"({"name": "Crate"})";
    // The file resolves to a path under assets while the root is written as assets-link, so it
    // counts as inside only when the root is resolved as well.
    fs::create_directory_symlink(root, base / "assets-link");
    Assets::SetRoot((base / "assets-link").string());
    std::string error;
    EXPECT_NE(Assets::Load("prefab", "Crate", error), nullptr) << error;
}

TEST_F(AssetPaths, FindTakesTheFirstFolderThatHasTheFileAndEmptyWhenNone) {
    fs::create_directories(base / "generated");
    std::ofstream(base / "generated" / "Both.json") << "{}";
    std::ofstream(root / "prefabs" / "Both.json") << "{}";
    std::ofstream(base / "generated" / "Generated.json") << "{}";
    const std::vector<std::string> folders = {(root / "prefabs").string(),
                                              (base / "generated").string()};
    std::string path, error;
    ASSERT_TRUE(AssetPath::Find(folders, "Both", {".json"}, path, error)) << error;
    EXPECT_EQ(path, (root / "prefabs" / "Both.json").string());
    ASSERT_TRUE(AssetPath::Find(folders, "Generated", {".json"}, path, error)) << error;
    EXPECT_EQ(path, (base / "generated" / "Generated.json").string());
    // A file found nowhere isn't a failure: Find returns true with an empty path. `path` still
    // holds the result of the call before, so Find has to clear it.
    ASSERT_TRUE(AssetPath::Find(folders, "None", {".json"}, path, error)) << error;
    EXPECT_EQ(path, "");
}

TEST_F(AssetPaths, AFifoAtATexturePathIsRefusedWithoutWaitingForAWriter) {
    const fs::path fifo = root / "textures" / "Pipe.png";
    // A plain open for reading would wait here until something opened the other end for writing,
    // so a loader that didn't look at the file type first would hang this test rather than fail
    // it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string error = LoadError("texture", "Pipe");
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_NE(error.find(fifo.string()), std::string::npos) << error;
}

// A PNG of one colour: a header declaring `width` x `height` and a stream that stops early, so
// the file is small whatever it declares.
std::vector<std::uint8_t> PngDeclaring(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG numbers are big-endian: 8193 goes out as 0, 0, 32, 1.
    const auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    const std::vector<std::uint8_t> ihdr = {'I', 'H', 'D', 'R'};
    // The header chunk's data is 13 bytes, two sizes of 4 and 5 single ones. With length, type and
    // checksum it takes 25 bytes after the 8 of the signature, and the end chunk takes 12; the
    // code below cuts and patches by these counts.
    put32(13);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    put32(width);
    put32(height);
    png.insert(png.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, no interlace
    put32(0);                               // stb_image does not check chunk checksums
    put32(0);
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    put32(0);
    return png;
}

TEST(PngBounds, APictureOverTheBoundIsRefusedFromItsHeader) {
    struct Case {
        std::uint32_t width, height;
        const char* found; // in the message; empty where the bound is not what refuses it
    };
    // The first would need about 1 GB as RGBA, from a file of 45 bytes. A side of 8193 is one too
    // many; 8192 x 4096 is 33,554,432 pixels and refused, while 4096 x 4096 below, 16,777,216,
    // passes the bound.
    const Case cases[] = {
        {16000, 16000, "16000x16000, over the bound"},
        {8193, 1, "8193x1, over the bound"},
        {1, 8193, "1x8193, over the bound"},
        {8192, 4096, "8192x4096, over the bound"}, // within a side, over the pixels
    };
    for (const Case& c : cases) {
        DecodedPng png;
        std::string error;
        EXPECT_FALSE(DecodePng(PngDeclaring(c.width, c.height), png, error));
        EXPECT_NE(error.find(c.found), std::string::npos) << error;
        EXPECT_TRUE(png.rgba.empty());
    }
    // Within the bound the header passes and decoding meets the missing pixels.
    DecodedPng png;
    std::string error;
    EXPECT_FALSE(DecodePng(PngDeclaring(4096, 4096), png, error));
    EXPECT_EQ(error.find("over the bound"), std::string::npos) << error;
}

} // namespace

TEST_F(AssetPaths, TheBuildListTakesOnlySceneNamesInsideTheScenesFolder) {
    fs::create_directories(root / "scenes");
    const std::array<const char*, 3> names = {R"("../outside/Secret")", R"("/etc/passwd")",
                                              R"("")"};
    // Each bad name follows a good one, so a single bad name is enough to refuse the whole list.
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before LoadBuildList reads it.
    for (const char* name : names) {
        std::ofstream(root / "scenes" / "build.json")
            << R"({"scenes": ["MainMenu", )" << name << "]}";
        std::string error;
        EXPECT_FALSE(runtime.LoadBuildList(error)) << name;
        EXPECT_NE(error.find("is not a scene name"), std::string::npos) << error;
    }
    // Neither scene has a file here: the list is judged by its names alone.
    std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["MainMenu", "Level1"]})";
    std::string error;
    EXPECT_TRUE(runtime.LoadBuildList(error)) << error;
}

TEST_F(AssetPaths, ASceneOfTheBuildListLinkedOutOfTheAssetsIsRefused) {
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["MainMenu"]})";
    fs::create_symlink(outside / "Secret.json", root / "scenes" / "MainMenu.json");
    std::string error;
    // The list passes, as its name is good; the link is met only when the scene is opened.
    ASSERT_TRUE(runtime.LoadBuildList(error)) << error;
    EXPECT_FALSE(runtime.OpenScene(SceneRequest::ByIndex(0), error));
    EXPECT_NE(error.find("MainMenu.json: leads outside"), std::string::npos) << error;
}

// A 1x1 PNG of `rgba` whose pixels follow an empty image-data chunk when `emptyChunkFirst`: the
// zlib stream holds one stored block (no compression).
std::vector<std::uint8_t> OnePixelPng(const std::array<std::uint8_t, 4>& rgba,
                                      bool emptyChunkFirst) {
    std::vector<std::uint8_t> png = PngDeclaring(1, 1);
    png.resize(png.size() - 12); // the IEND chunk goes back on at the end
    const auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        put32(static_cast<std::uint32_t>(data.size()));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32(0);
    };
    const std::vector<std::uint8_t> row = {0, rgba[0], rgba[1], rgba[2], rgba[3]};
    // Adler-32 of the row, its leading filter byte included, which ends a zlib stream. For 200,
    // 10, 20, 255 `a` goes 1, 201, 211, 231, 486 and `b` 1, 202, 413, 644, 1130, so the four bytes
    // are 4, 106, 1, 230.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : row) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // The 5 is the length of `row` and the two bytes at the end are its complement, which a stored
    // block carries; a row of another length needs both changed.
    std::vector<std::uint8_t> zlib = {0x78, 0x01, 0x01, 5, 0, 0xfa, 0xff};
    zlib.insert(zlib.end(), row.begin(), row.end());
    const std::uint32_t adler = (b << 16) | a;
    zlib.insert(zlib.end(),
                {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                 static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)});
    if (emptyChunkFirst) {
        // Image data may be split over consecutive chunks, so one without bytes adds nothing to
        // the stream.
        chunk("IDAT", {});
    }
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return png;
}

TEST(PngBounds, AnEmptyImageDataChunkIsPassedOverAndThePictureKept) {
    for (const bool emptyChunkFirst : {false, true}) {
        DecodedPng png;
        std::string error;
        ASSERT_TRUE(DecodePng(OnePixelPng({200, 10, 20, 255}, emptyChunkFirst), png, error))
            << error;
        EXPECT_EQ(png.width, 1);
        EXPECT_EQ(png.rgba, (std::vector<std::uint8_t>{200, 10, 20, 255}));
    }
}

TEST(PngBounds, AChunkLongerThanTheFileIsRefusedBeforeRoomIsMadeForIt) {
    std::vector<std::uint8_t> claimsAGigabyte = OnePixelPng({1, 2, 3, 4}, false);
    const std::size_t dataChunk = 8 + 25; // after the signature and the header chunk
    // This is the highest byte of the big-endian length, so 16 (7 + 5 + 4 bytes of stream), or
    // 0x00000010, becomes 0x40000010.
    claimsAGigabyte[dataChunk] = 0x40;    // 1 GiB and the few bytes it had
    std::vector<std::uint8_t> cutShort = OnePixelPng({1, 2, 3, 4}, false);
    cutShort.resize(cutShort.size() - 12); // no end chunk
    // The first runs out inside a chunk's data, the second where the next chunk should begin; both
    // must give the same message, compared whole.
    for (const auto& bytes : {claimsAGigabyte, cutShort}) {
        DecodedPng png;
        std::string error;
        EXPECT_FALSE(DecodePng(bytes, png, error));
        EXPECT_EQ(error, "damaged: a chunk runs past the end of the file");
    }
}
