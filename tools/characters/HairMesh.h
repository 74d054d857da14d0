// Hair on the head in one of a few styles (short, buzz, curly, afro, bob, long, ponytail, bun,
// bald with a fringe), the eyebrows, and a beard when asked; messy hair sticks out in matted
// tufts and hangs in strands over the brow.
#pragma once

#include "BodySurface.h"
#include "SkinnedMesh.h"

#include <string>

class HairMesh {
public:
    static bool IsStyle(const std::string& style);
    static SkinnedMesh Build(const BodySurface& surface, const std::string& style, bool beard,
                             bool messy = false);
};
