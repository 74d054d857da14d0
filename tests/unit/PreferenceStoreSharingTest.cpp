// Two copies of the game on one preferences file: started at the same moment on a new install,
// neither may take the other's file for damaged, and both copies' writes end up in it.
#include "platform/core/Debug.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTrials = 50;
constexpr int kWritesPerCopy = 40;

std::string KeyOf(char copy, int i) {
    return std::string(1, copy) + std::to_string(i);
}

// A copy of the game: waits for the start signal, opens the store, streams its own writes with
// a flush now and then, closes. Its warnings go back through `report`, one a line.
[[noreturn]] void RunCopy(const std::string& path, char copy, int start, int report) {
    alarm(60); // a hang ends the child, and the parent sees the signal
    char go = 0;
    if (read(start, &go, 1) != 1) {
        _exit(3);
    }
    Debug::SetEchoToConsole(false);
    Debug::ClearCapture();
    {
        auto store = PreferenceStore::Open(path);
        for (int i = 0; i < kWritesPerCopy; ++i) {
            store->SetInt(KeyOf(copy, i), i);
            if (i % 10 == 9) {
                store->Save();
            }
        }
    }
    std::string warnings;
    for (const LogEntry& entry : Debug::Captured()) {
        if (entry.level != LogLevel::Info) {
            warnings += entry.text + "\n";
        }
    }
    const bool sent =
        write(report, warnings.data(), warnings.size()) == static_cast<ssize_t>(warnings.size());
    _exit(sent ? 0 : 4);
}

struct Copy {
    pid_t pid = -1;
    int report = -1;
};

Copy StartCopy(const std::string& path, char copy, int start) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        RunCopy(path, copy, start, fds[1]);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// What the copy said, or why it did not end well.
std::string Finish(const Copy& copy) {
    std::string said;
    char chunk[4096];
    for (ssize_t n; (n = read(copy.report, chunk, sizeof chunk)) > 0;) {
        said.append(chunk, static_cast<std::size_t>(n));
    }
    close(copy.report);
    int status = 0;
    waitpid(copy.pid, &status, 0);
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + "\n" + said;
    }
    if (WEXITSTATUS(status) != 0) {
        return "exit status " + std::to_string(WEXITSTATUS(status)) + "\n" + said;
    }
    return said;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PreferenceStoreSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() /
                ("prefs-sharing-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        fs::create_directories(root_);
        Debug::SetEchoToConsole(false);
        Debug::ClearCapture();
    }
    void TearDown() override {
        Debug::SetEchoToConsole(true);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path root_;
};

TEST_F(PreferenceStoreSharingTest, TwoCopiesStartingAtOnceOnANewInstallKeepEveryWrite) {
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // A new install: not even the data folder exists yet.
        const fs::path dir = root_ / std::to_string(trial) / "outbreak-checkpoint";
        const std::string path = (dir / "prefs.sqlite").string();
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        const Copy first = StartCopy(path, 'A', start[0]);
        const Copy second = StartCopy(path, 'B', start[0]);
        close(start[0]);
        ASSERT_EQ(write(start[1], "gg", 2), 2);
        close(start[1]);
        EXPECT_EQ(Finish(first), "");
        EXPECT_EQ(Finish(second), "");

        for (const std::string& name : FilesIn(dir)) {
            EXPECT_EQ(name.find("damaged"), std::string::npos) << name << " was set aside";
        }
        auto store = PreferenceStore::Open(path);
        int missing = 0;
        for (const char copy : {'A', 'B'}) {
            for (int i = 0; i < kWritesPerCopy; ++i) {
                missing += store->GetInt(KeyOf(copy, i), -1) == i ? 0 : 1;
            }
        }
        EXPECT_EQ(missing, 0);
        EXPECT_TRUE(Debug::Captured().empty());
        if (HasFailure()) {
            break; // one failed trial says it all
        }
    }
}

} // namespace
