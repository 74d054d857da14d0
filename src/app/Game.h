// Runs the game as the command line asks: the first scene, the frame loop, scripts, the dump.
#pragma once

#include "app/CommandLine.h"

// The process's exit status: 0 on success, 1 when a scenario fails, 2 when the game cannot
// start (a bad scene, a bad option).
int RunGame(const CommandLine& options);
