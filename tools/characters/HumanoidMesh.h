// The skin of a person (one mesh over every body part, face features included) and the eyes.
#pragma once

#include "BodySurface.h"
#include "SkinnedMesh.h"

class HumanoidMesh {
public:
    static SkinnedMesh Body(const BodySurface& surface);
    static SkinnedMesh Eyes(const BodySurface& surface);
};
