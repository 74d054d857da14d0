// What the physics pays to keep its world in step with the scene: a ray in a still world and
// right after one object moved, a step of bodies carrying many-boned rigs, a step with triggers
// among static geometry, and tearing down a scene of resting bodies. Each should grow with what
// changed, not with the size of the world.
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// `count` static crates on a square grid, 3 units apart, each a root object.
std::vector<GameObject*> CrateField(Scene& scene, int count) {
    std::vector<GameObject*> crates;
    const int side = static_cast<int>(std::sqrt(static_cast<float>(count))) + 1;
    for (int i = 0; i < count; ++i) {
        GameObject* crate = scene.CreateGameObject("Crate");
        crate->transform()->setPosition(
            {static_cast<float>(i % side) * 3.0f, 0.5f, static_cast<float>(i / side) * 3.0f});
        crate->AddComponent<BoxCollider>();
        crates.push_back(crate);
    }
    return crates;
}

// One ray straight down onto a crate in a field of `range(0)` crates; with `range(1)`, one
// crate moves (back and forth by a centimetre) before every ray, as an animated door would.
void BM_RayAfterOneMove(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Field"));
    const std::vector<GameObject*> crates =
        CrateField(*runtime.activeScene(), static_cast<int>(state.range(0)));
    const bool moves = state.range(1) != 0;
    Transform& mover = *crates[crates.size() / 2]->transform();
    const glm::vec3 home = mover.position();
    const glm::vec3 target = crates.front()->transform()->position() + glm::vec3(0, 5, 0);
    Physics::SyncTransforms();
    int hits = 0;
    int turn = 0;
    for (auto _ : state) {
        if (moves) {
            mover.setPosition(home + glm::vec3(0.01f * static_cast<float>(++turn & 1), 0, 0));
        }
        RaycastHit hit;
        hits += Physics::Raycast(target, {0, -1, 0}, hit, 20.0f) ? 1 : 0;
    }
    if (hits != static_cast<int>(state.iterations())) {
        state.SkipWithError("a ray missed the crate under it");
    }
}
BENCHMARK(BM_RayAfterOneMove)
    ->ArgNames({"colliders", "moved"})
    ->ArgsProduct({{1000, 10000}, {0, 1}});

// Rays straight down onto each crate of a still field in turn: what a ray costs on average,
// wherever it is aimed (the ray above always aims at the first crate made).
void BM_RayAtEveryCrate(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Field"));
    const std::vector<GameObject*> crates =
        CrateField(*runtime.activeScene(), static_cast<int>(state.range(0)));
    std::vector<glm::vec3> origins;
    for (const GameObject* crate : crates) {
        origins.push_back(crate->transform()->position() + glm::vec3(0, 5, 0));
    }
    Physics::SyncTransforms();
    std::size_t next = 0;
    int misses = 0;
    for (auto _ : state) {
        RaycastHit hit;
        misses += Physics::Raycast(origins[next], {0, -1, 0}, hit, 20.0f) ? 0 : 1;
        next = next + 1 == origins.size() ? 0 : next + 1;
    }
    if (misses != 0) {
        state.SkipWithError("a ray missed the crate under it");
    }
}
BENCHMARK(BM_RayAtEveryCrate)->ArgName("colliders")->Arg(1000)->Arg(10000);

// One fixed step of `range(0)` falling rigs: each a body whose object holds a chain of 50
// bones, every bone with a box that is part of the body.
void BM_StepFallingRigs(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Rigs"));
    Scene& scene = *runtime.activeScene();
    GameObject* floor = scene.CreateGameObject("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({400, 1, 400});
    std::vector<Rigidbody*> rigs;
    for (int r = 0; r < state.range(0); ++r) {
        GameObject* root = scene.CreateGameObject("Rig");
        root->transform()->setPosition(
            {static_cast<float>(r % 10) * 8.0f, 30.0f, static_cast<float>(r / 10) * 8.0f});
        Transform* parent = root->transform();
        for (int b = 0; b < 50; ++b) {
            GameObject* bone = scene.CreateGameObject("Bone");
            bone->transform()->SetParent(parent, false);
            bone->transform()->setLocalPosition({0.0f, 0.1f, 0.0f});
            bone->AddComponent<BoxCollider>()->setSize({0.3f, 0.1f, 0.3f});
            parent = bone->transform();
        }
        rigs.push_back(root->AddComponent<Rigidbody>());
    }
    PhysicsSystem& physics = runtime.Get<PhysicsSystem>();
    physics.FixedStep(0.02f);
    for (auto _ : state) {
        physics.FixedStep(0.02f);
    }
    benchmark::DoNotOptimize(rigs.front()->transform()->position());
}
BENCHMARK(BM_StepFallingRigs)->Arg(20)->ArgName("rigs")->Unit(benchmark::kMicrosecond);

// One fixed step of a yard: 2,000 static crates, 50 static triggers among them, each touching
// a few crates, and 20 bodies falling through the triggers.
void BM_StepWithTriggersAmongStaticGeometry(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Yard"));
    Scene& scene = *runtime.activeScene();
    CrateField(scene, 2000);
    for (int t = 0; t < 50; ++t) {
        GameObject* zone = scene.CreateGameObject("Zone");
        zone->transform()->setPosition(
            {static_cast<float>(t % 10) * 12.0f + 1.5f, 1.0f, static_cast<float>(t / 10) * 12.0f});
        auto* box = zone->AddComponent<BoxCollider>();
        box->setSize({4.0f, 2.0f, 4.0f});
        box->setIsTrigger(true);
    }
    std::vector<Rigidbody*> bodies;
    std::vector<glm::vec3> starts;
    for (int b = 0; b < 20; ++b) {
        GameObject* ball = scene.CreateGameObject("Ball");
        starts.push_back({static_cast<float>(b % 10) * 12.0f + 1.5f, 6.0f,
                          static_cast<float>(b / 10) * 12.0f + 1.5f});
        ball->transform()->setPosition(starts.back());
        ball->AddComponent<BoxCollider>()->setSize(glm::vec3(0.4f));
        bodies.push_back(ball->AddComponent<Rigidbody>());
    }
    PhysicsSystem& physics = runtime.Get<PhysicsSystem>();
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % 50 == 0) {
            state.PauseTiming();
            for (std::size_t b = 0; b < bodies.size(); ++b) {
                bodies[b]->transform()->setPosition(starts[b]);
                bodies[b]->setVelocity(glm::vec3(0.0f));
            }
            Physics::SyncTransforms();
            state.ResumeTiming();
        }
        physics.FixedStep(0.02f);
    }
}
BENCHMARK(BM_StepWithTriggersAmongStaticGeometry)->Unit(benchmark::kMicrosecond);

// Leaving a scene of `range(0)` bodies resting on a floor for an empty one; with `range(1)`,
// only the physics world's part of it (forgetting its colliders and bodies) is timed.
void BM_TeardownRestingBodies(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    const int count = static_cast<int>(state.range(0));
    const bool physicsOnly = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        runtime.StartScene(std::make_unique<Scene>("Crates"));
        Scene& scene = *runtime.activeScene();
        GameObject* floor = scene.CreateGameObject("Floor");
        floor->transform()->setPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->setSize({400, 1, 400});
        for (int i = 0; i < count; ++i) {
            GameObject* crate = scene.CreateGameObject("Crate");
            crate->transform()->setPosition(
                {static_cast<float>(i % 64) * 1.5f, 0.5f, static_cast<float>(i / 64) * 1.5f});
            crate->AddComponent<BoxCollider>();
            crate->AddComponent<Rigidbody>();
        }
        PhysicsSystem& physics = runtime.Get<PhysicsSystem>();
        for (int s = 0; s < 5; ++s) {
            physics.FixedStep(0.02f);
        }
        state.ResumeTiming();
        if (physicsOnly) {
            physics.SceneTeardown();
            state.PauseTiming();
        }
        runtime.StartScene(std::make_unique<Scene>("Empty"));
        if (physicsOnly) {
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TeardownRestingBodies)
    ->ArgNames({"bodies", "physicsOnly"})
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace
