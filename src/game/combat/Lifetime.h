// Removes its object a set time after it starts: impact marks and bursts that would otherwise
// pile up under whatever was shot.
#pragma once

#include "platform/core/Component.h"

class Lifetime : public Behaviour {
    REFLECT_COMPONENT(Lifetime)
public:
    float seconds = 5.0f; // of scaled time

    void Start() override;
};
