/*
 * Finds the physics world through the current runtime anew on each call, and limits log warnings
 * by a flag.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

#include <string>

PhysicsSystem* PhysicsSystem::Active() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime != nullptr ? runtime->Find<PhysicsSystem>() : nullptr;
}

// The caller owns `warned`, so all problems reported through one flag share a single warning.
void PhysicsSystem::WarnOnce(bool& warned, const Component& component, std::string_view problem) {
    if (warned) {
        return;
    }
    warned = true;
    Debug::LogWarning(component.GetType().name + " on '" + component.name() +
                      "': " + std::string(problem));
}
