// Runs the `checkpoint` executable, for tests of what the process itself does.
#pragma once

#include <string>

struct CheckpointRun {
    int status = -1;    // the exit status, -1 when the process did not exit normally
    std::string output; // stdout and stderr together
};

// `arguments` follow "--headless --prefs :memory:".
CheckpointRun RunCheckpoint(const std::string& arguments);
// In a window on the test's display: `arguments` follow "--prefs :memory:".
CheckpointRun RunCheckpointInWindow(const std::string& arguments);
