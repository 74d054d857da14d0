// The log's capture stays bounded over a long run and still answers what scripts ask of it.
#include "platform/core/Debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
    }
    void TearDown() override { Debug::ClearCapture(); }
};

TEST_F(LogCapture, KeepsTheLatestLinesInOrderAndRemembersEveryDistinctOne) {
    Debug::Log("Scene 'Level1' loaded (build index 2)");
    const int lines = static_cast<int>(Debug::kKeptLines) * 3;
    for (int i = 0; i < lines; ++i) {
        Debug::Log("💀 Zombie killed! (" + std::to_string(i % 50) + "/50)");
    }
    EXPECT_EQ(Debug::Captured().size(), Debug::kKeptLines);
    EXPECT_EQ(Debug::CapturedCount(), static_cast<std::size_t>(lines) + 1);
    EXPECT_EQ(Debug::Captured().back().text,
              "💀 Zombie killed! (" + std::to_string((lines - 1) % 50) + "/50)");
    // The first line fell out of the latest ones, yet a script still finds it.
    EXPECT_TRUE(Debug::CaptureContains("Level1' loaded"));
    EXPECT_FALSE(Debug::CaptureContains("Level2"));
    EXPECT_TRUE(Debug::CaptureComplete());
}

TEST_F(LogCapture, SaysSoOnceItCanNoLongerTellWhatWasNeverLogged) {
    const std::string filler(1024, 'x');
    const int lines = static_cast<int>(Debug::kDistinctBytes / filler.size()) + 16;
    for (int i = 0; i < lines; ++i) {
        Debug::Log(std::to_string(i) + filler);
    }
    EXPECT_FALSE(Debug::CaptureComplete());
    EXPECT_TRUE(Debug::CaptureContains("0" + filler)) << "the earliest lines are still known";
    EXPECT_TRUE(Debug::CaptureContains(std::to_string(lines - 1) + filler)) << "and the latest";
    Debug::ClearCapture();
    EXPECT_TRUE(Debug::CaptureComplete());
}

} // namespace
