// The hooks through which a layer above the core takes part in the frame and in scene changes.
#pragma once

#include <memory>
#include <string>

class Scene;

// A per-run piece of a layer above the core (input, physics, UI events, draw lists, ...),
// installed on a runtime and reached through it. Every hook is optional; each runs at its
// fixed place in the frame order written beside Runtime::Step (Runtime.h), for the services in
// the order they were installed.
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
    // The frame's input is sampled.
    virtual void BeginFrame() {}
    // Once per fixed step, after that step's FixedUpdate calls (the physics step).
    virtual void FixedStep(float /*step*/) {}
    // UI pointer events reach their handlers.
    virtual void DispatchEvents() {}
    // Just before the overlay pass collects this frame's labels.
    virtual void BeforeOverlayPass() {}
    // The active scene is about to be torn down (at a scene change or when the runtime ends):
    // forget what belongs to it.
    virtual void SceneTeardown() {}
};

// Builds scenes from scene files; the data layer supplies it, so the core never parses scenes.
class SceneSource : public RuntimeService {
public:
    // The whole scene or nothing: nullptr and `error` naming the file on any fault.
    virtual std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string& error) = 0;
};

namespace detail {
// One address per service type: the key under which a runtime keeps it.
template <class T> const void* ServiceKey() {
    static const char key = 0;
    return &key;
}
} // namespace detail
