// The physics world as the frame loop sees it: stepped in fixed steps of scaled time.
#pragma once

#include <memory>

class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    // Advances the simulation by `step` seconds and reports trigger enters and exits.
    virtual void Step(float step) = 0;
    // The active scene is about to be torn down: forget its bodies without reporting exits.
    virtual void OnSceneTeardown() {}
};

// The world the runtime starts with (Bullet).
std::unique_ptr<PhysicsSystem> CreatePhysicsSystem();
