// The two music loops (menu and level): short chord progressions, rendered so that the end runs
// straight into the start.
#pragma once

#include "Synth.h"

namespace sounds {

synth::Buffer MenuMusic();
synth::Buffer LevelMusic();

} // namespace sounds
