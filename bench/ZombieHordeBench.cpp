// What chasing zombies cost a simulated frame: 0, 10, 100 and 1,000 of them walking at the
// guard from a wide ring on a ground plane (each with its body, collider, health and
// behaviour), in one run, so that the cost a zombie can be read off and checked for growing
// linearly. The ring is far enough out that none arrives while the benchmark runs.
#include "game/combat/ObjectHealth.h"
#include "game/combat/WeaponKitMovement.h"
#include "game/zombies/ZombieAI_NoNavmesh.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

std::uint64_t HeapAllocationCount();

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kInnerRing = 150.0f; // at 2 units a second, more than a minute away
constexpr float kRingDepth = 40.0f;

void AddZombie(Scene& scene, int index, int count) {
    // A sunflower spread over the ring: even spacing for any count.
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    const float angle = golden * static_cast<float>(index);
    const float radius =
        kInnerRing + kRingDepth * std::sqrt((static_cast<float>(index) + 0.5f) / count);
    GameObject* zombie = scene.CreateGameObject("Zombie");
    zombie->transform()->setPosition({radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
    zombie->AddComponent<CapsuleCollider>();
    auto* body = zombie->AddComponent<Rigidbody>();
    body->setFreezeRotation(true);
    auto* health = zombie->AddComponent<ObjectHealth>();
    health->materialType = MaterialType::Zombie;
    health->isZombie = true;
    auto* ai = zombie->AddComponent<ZombieAI_WithAnim>();
    ai->detectionRange = 1000.0f;
}

void BM_ChasingZombies(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    Time::setTimeScale(1.0f);
    runtime.StartScene(std::make_unique<Scene>("Horde", 1));
    Scene& scene = *runtime.activeScene();
    GameObject* ground = scene.CreateGameObject("Ground");
    ground->transform()->setPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<BoxCollider>()->setSize({500.0f, 1.0f, 500.0f});
    GameObject* guard = scene.CreateGameObject("Guard");
    guard->setTag("Player");
    guard->AddComponent<WeaponKitMovement>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        AddZombie(scene, i, count);
    }
    for (int i = 0; i < 60; ++i) { // started and settled on the ground
        runtime.Step(kFrame);
    }
    const std::uint64_t before = HeapAllocationCount();
    for (auto _ : state) {
        runtime.Step(kFrame);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocationCount() - before) / frames;
    state.counters["zombies"] = count;
}
// Ten seconds of game time each, so that every count measures the same stretch of the chase.
BENCHMARK(BM_ChasingZombies)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(600)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
