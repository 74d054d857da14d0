/*
 * Starts the checkpoint executable through the shell, gathers what it prints until the pipe
 * closes, then turns its wait status into an exit code.
 */
#include "CheckpointProcess.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

CheckpointRun Run(const std::string& options) {
    const std::string command = std::string(CHECKPOINT_EXE) + " " + options + " 2>&1";
    CheckpointRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        run.output += buffer.data();
    }
    // pclose waits for the shell and returns a wait status, not an exit code: exit 3 arrives as
    // 768 on Linux.
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

} // namespace

CheckpointRun RunCheckpoint(const std::string& arguments) {
    return Run("--headless --prefs :memory: " + arguments);
}

CheckpointRun RunCheckpointInWindow(const std::string& arguments) {
    return Run("--prefs :memory: " + arguments);
}
