// The physics world as the frame loop sees it: stepped in fixed steps of scaled time.
#pragma once

#include "platform/core/RuntimeService.h"

#include <memory>

class PhysicsSystem : public RuntimeService {
public:
    // FixedStep advances the simulation by `step` seconds and reports trigger enters and
    // exits; SceneTeardown forgets the scene's bodies without reporting exits.
};

// The world a runtime starts with (Bullet).
std::unique_ptr<PhysicsSystem> CreatePhysicsSystem();
