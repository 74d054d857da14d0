// A stand-alone set of movement numbers for tuning; the guard's components carry their own
// speeds and do not read it.
#pragma once

#include "platform/core/Asset.h"

class MovementSettings : public Asset {
public:
    static constexpr const char* kKind = "MovementSettings";

    float moveSpeed = 5.0f;
    float sprintSpeed = 7.5f;
    float airControl = 0.5f;
};
