// A program linked to the runtime's core layer alone. It exists so that the build breaks the day
// the core calls into a layer above it (physics, UI, scene files, ...): the link then fails.
// Run, it plays a few frames of a scene built in code and checks that the frame loop ran.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <cstdio>
#include <memory>

namespace {

class FrameCounter : public Behaviour {
    REFLECT_COMPONENT(FrameCounter)
public:
    int updates = 0;
    int routineSteps = 0;

    void Start() override { StartCoroutine(CountFrames()); }
    void Update() override { ++updates; }

private:
    Routine CountFrames() {
        for (;;) {
            co_await NextFrame{};
            ++routineSteps;
        }
    }
};

} // namespace

REFLECT_BEGIN(FrameCounter, Behaviour) {
    t.Field("updates", &FrameCounter::updates);
    t.Field("routineSteps", &FrameCounter::routineSteps);
}

int main() {
    Runtime runtime;
    auto scene = std::make_unique<Scene>("CoreOnly");
    FrameCounter* counter = scene->CreateGameObject("Counter")->AddComponent<FrameCounter>();
    runtime.StartScene(std::move(scene));
    for (int i = 0; i < 5; ++i) {
        runtime.Step(1.0 / 60);
    }
    if (counter->updates != 5 || counter->routineSteps != 4 || Time::frameCount() != 5) {
        std::fprintf(stderr, "core-only runtime: %d updates, %d routine steps after 5 frames\n",
                     counter->updates, counter->routineSteps);
        return 1;
    }
    std::puts("core-only runtime: 5 frames ran");
    return 0;
}
