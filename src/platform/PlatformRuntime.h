// The runtime with every layer of the platform installed: the one the game and its tests run on.
#pragma once

#include "platform/core/Runtime.h"

// Physics, input, UI pointer events and the UI's state, the enabled render components, the
// frame's draw lists (with the UI's canvases), scene files, sound output, the animators'
// warnings and the saved preferences (in memory until the game installs its own). A bare
// Runtime has none of them: that is the core on its own.
class PlatformRuntime : public Runtime {
public:
    PlatformRuntime();
};
