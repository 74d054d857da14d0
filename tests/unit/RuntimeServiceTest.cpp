// Layers above the core take part in the frame through services installed on the runtime.
#include "platform/core/RuntimeService.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A local static, created at the first call and shared by all probes and tests, so a test that
// compares it clears it first.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Probe : public RuntimeService {
public:
    explicit Probe(std::string name) : name_(std::move(name)) {}
    void BeginFrame() override { Journal().push_back(name_ + ".BeginFrame"); }
    // The step length is ignored; only the place of the call in the frame matters.
    void FixedStep(float) override { Journal().push_back(name_ + ".FixedStep"); }
    void DispatchEvents() override { Journal().push_back(name_ + ".DispatchEvents"); }
    void BeforeOverlayPass() override { Journal().push_back(name_ + ".BeforeOverlayPass"); }
    void SceneTeardown() override { Journal().push_back(name_ + ".SceneTeardown"); }

private:
    std::string name_;
};

// Services are looked up by type, as in Find<First>, so the two probes need types of their own to
// be told apart.
class First : public Probe {
public:
    First() : Probe("First") {}
};
class Second : public Probe {
public:
    Second() : Probe("Second") {}
};

TEST(RuntimeServices, HooksRunAtTheirPlaceInTheFrameInInstallOrder) {
    Journal().clear();
    Runtime runtime;
    runtime.Install(std::make_unique<First>());
    runtime.Install(std::make_unique<Second>());
    // Starting the first scene writes no SceneTeardown entry, because there is no earlier scene to
    // take down.
    runtime.StartScene(std::make_unique<Scene>("A"));
    runtime.Step(0.02); // frame 0 stands at time 0: no fixed step
    runtime.Step(0.02);
    // The frame goes hook by hook, not service by service: both probes get one hook before either
    // gets the next. Frame 0 gives six entries and frame 1 eight, the extra two being its fixed
    // step.
    EXPECT_THAT(Journal(),
                ElementsAre("First.BeginFrame", "Second.BeginFrame", "First.DispatchEvents",
                            "Second.DispatchEvents", "First.BeforeOverlayPass",
                            "Second.BeforeOverlayPass", "First.BeginFrame", "Second.BeginFrame",
                            "First.FixedStep", "Second.FixedStep", "First.DispatchEvents",
                            "Second.DispatchEvents", "First.BeforeOverlayPass",
                            "Second.BeforeOverlayPass"));
    Journal().clear();
    runtime.StartScene(std::make_unique<Scene>("B"));
    // The replaced scene A is announced to both services at once, without a Step.
    EXPECT_THAT(Journal(), ElementsAre("First.SceneTeardown", "Second.SceneTeardown"));
}

TEST(RuntimeServices, ACoreRuntimeHasNoneAndAskingForOneIsAFault) {
    Runtime runtime;
    EXPECT_EQ(runtime.Find<First>(), nullptr);
    // Find answers null for a service that is absent, while Get ends the process, so it is tried
    // in a death test. The message is a regular expression, hence the escaped brackets.
    EXPECT_DEATH(runtime.Get<First>(), "the runtime has no \\(anonymous namespace\\)::First");
    std::string error;
    // Scene files also depend on something installed: a bare runtime reports this through the
    // return value and the error text instead of dying.
    EXPECT_FALSE(runtime.OpenScene(SceneRequest::ByFile("scene.json"), error));
    EXPECT_EQ(error, "Scene file 'scene.json' couldn't be loaded: no scene source installed");
}

} // namespace
