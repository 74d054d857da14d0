// Where an installed game looks for its data: beside its bin/ folder, and nowhere else.
#include "app/DataLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

class DataLocationTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("data-location-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A prefix under the test's folder with the data an installation holds.
    fs::path Install(const std::string& prefix, bool scenes = true, bool generated = true) {
        const fs::path data = root / prefix / "share/outbreak-checkpoint";
        fs::create_directories(data / "assets/scenes");
        if (scenes) {
            std::ofstream(data / "assets/scenes/build.json") << "{}";
        }
        if (generated) {
            fs::create_directories(data / "generated-assets/sounds");
        }
        return data;
    }

    fs::path root;
};

TEST_F(DataLocationTest, FindsTheShareFolderOfTheExecutablesOwnPrefix) {
    const fs::path data = Install("usr");
    EXPECT_EQ(DataLocation::InstalledDataDir(root / "usr/bin/outbreak-checkpoint"), data);
    // A prefix moved elsewhere as a whole is found where it now is.
    const fs::path moved = Install("opt/games/checkpoint");
    EXPECT_EQ(DataLocation::InstalledDataDir(root / "opt/games/checkpoint/bin/x"), moved);
}

TEST_F(DataLocationTest, LeavesTheBuildsFoldersAloneWhereNoInstallationIs) {
    Install("usr");
    Install("nodata", /*scenes=*/false);
    Install("nogenerated", /*scenes=*/true, /*generated=*/false);
    const struct {
        const char* executable;
        const char* why;
    } cases[] = {
        {"usr/checkpoint", "not in a bin/ folder, as in the build folder"},
        {"usr/games/outbreak-checkpoint", "bin/ is where an installation keeps it"},
        {"elsewhere/bin/outbreak-checkpoint", "no data under that prefix"},
        {"nodata/bin/outbreak-checkpoint", "the assets have no scene list"},
        {"nogenerated/bin/outbreak-checkpoint", "no generated assets beside the assets"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataLocation::InstalledDataDir(root / c.executable), std::nullopt) << c.why;
    }
}

} // namespace
