// The eight player-only play-throughs (tests/scenarios/playthrough_levelN.scn) once more, as a
// whole: in order on one preference file that starts empty, as a newcomer plays the shifts (what
// one saves, progress and balance, is what the next starts from), and each in a real window,
// where a script steps at the fixed frame time too and must play as it does headless.
#include "CheckpointProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(CHECKPOINT_TEST_DATA) / ".." / "scenarios";
constexpr int kLevels = 8;

fs::path Script(int level) {
    return kScenarios / ("playthrough_level" + std::to_string(level) + ".scn");
}

// The options a script names on its "# run:" line, as the scenario tests pass them.
std::string RunOptions(const fs::path& script) {
    std::ifstream in(script);
    const std::string mark = "# run:";
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(mark)) {
            return line.substr(mark.size());
        }
    }
    return "";
}

// Runs from where the scenario tests run, so the pictures the scripts take land with theirs.
class Playthroughs : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path output = fs::path(CHECKPOINT_EXE).parent_path() / "scenario-output";
        fs::create_directories(output);
        fs::current_path(output);
    }
};

TEST_F(Playthroughs, AllEightInOrderOnOneFreshPreferenceFile) {
    const fs::path prefs = fs::temp_directory_path() /
                           ("checkpoint-playthroughs-" + std::to_string(::getpid()) + ".sqlite");
    for (int level = 1; level <= kLevels; ++level) {
        const fs::path script = Script(level);
        // The last --prefs wins over the in-memory store RunCheckpoint starts with.
        const CheckpointRun run = RunCheckpoint("--prefs " + prefs.string() + RunOptions(script) +
                                                " --script " + script.string());
        ASSERT_EQ(run.status, 0) << "Level" << level << " after the earlier shifts:\n"
                                 << run.output;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(prefs.string() + suffix);
    }
}

TEST_F(Playthroughs, EachInAWindowAsHeadless) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display";
    }
    for (int level = 1; level <= kLevels; ++level) {
        const fs::path script = Script(level);
        const CheckpointRun run =
            RunCheckpointInWindow(RunOptions(script) + " --script " + script.string());
        EXPECT_EQ(run.status, 0) << "Level" << level << " in a window:\n" << run.output;
    }
}

} // namespace
