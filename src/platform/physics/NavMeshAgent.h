// A navigation agent as scene data knows it: an on/off switch, a speed and a stopping
// distance. This game has no navigation mesh: characters walk their set routes in their own
// scripts, which may read these values; the agent itself moves nothing.
#pragma once

#include "platform/core/Component.h"

class NavMeshAgent : public Behaviour {
    REFLECT_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;            // units a second
    float stoppingDistance = 0.0f; // units
};
