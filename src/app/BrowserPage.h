// The game in a web page: the browser calls each frame, and the page's script hears when the
// first frame is shown and when a run ends.
#pragma once

#include "app/CommandLine.h"

namespace BrowserPage {
// Starts the game and hands its frames to the browser; returns at once with 0, or with the
// exit status when the game cannot start. Only in the browser build.
int Run(const CommandLine& options);
} // namespace BrowserPage
