// What steady fire costs a frame: Level4 with the rifle held down at 10 shots a second for 10 s
// at a wooden crate (a projectile, a muzzle flash, a damage ray and a splinter effect a shot),
// against the same frames with the rifle out and the trigger left alone. Reports heap
// allocations a frame and the shots fired.
#include "BenchLevel.h"
#include "game/combat/GunScript.h"
#include "game/combat/ObjectHealth.h"
#include "game/combat/PrefabPool.h"
#include "game/combat/WeaponInventory.h"
#include "game/level/ObjectSwitcher.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"
#include "platform/input/Input.h"

#include <benchmark/benchmark.h>

#include <cstdint>

std::uint64_t HeapAllocationCount();

namespace {

constexpr int kFramesOfFire = 600; // 10 s at 60 frames a second

void SteadyFireFrame(benchmark::State& state, bool firing) {
    BenchLevel level;
    if (!level.Open(state, "Level4")) {
        return;
    }
    Scene* scene = level.runtime.activeScene();
    GameObject* crate = GameObject::Find("Destructibles/WoodCrate1");
    WeaponInventory* inventory = scene->FindObjectOfType<WeaponInventory>(true);
    if (crate == nullptr || inventory == nullptr || !ObjectSwitcher::instance) {
        state.SkipWithError("no crate, weapon inventory or switcher");
        return;
    }
    ObjectSwitcher::instance->SwitchToGun();
    inventory->Select(1);
    level.Steps(30);
    GunScript* rifle = inventory->weapons.size() > 1 ? inventory->weapons[1].get() : nullptr;
    if (rifle == nullptr || rifle->fireStyle != FireStyle::Auto || !rifle->bulletSpawn) {
        state.SkipWithError("the rifle is not in hand");
        return;
    }
    // Ten seconds of held fire without a reload in the way, at a crate that outlasts it.
    rifle->magazineSize = 1000;
    rifle->bulletsInMagazine = 1000;
    ObjectHealth* health = crate->GetComponent<ObjectHealth>();
    health->currentHealth = 1000000;
    const glm::vec3 aim = crate->transform()->position() + glm::vec3(0.0f, 0.4f, 0.0f);
    Transform* muzzle = rifle->bulletSpawn.get();
    auto reAim = [&] {
        // The recoil turns the view and the muzzle with it; point the muzzle back every frame,
        // in both variants, so they do the same work outside the game.
        muzzle->setRotation(Rotation::LookRotation(aim - muzzle->position()));
    };
    reAim();
    if (firing) {
        level.runtime.Get<InputState>().QueueEvent(
            {InputEvent::Kind::ButtonDown, KeyCode::None, "Fire1", 0.0f});
    }
    const std::int32_t healthBefore = health->currentHealth;
    const std::int32_t roundsBefore = rifle->bulletsInMagazine;
    const std::uint64_t allocsBefore = HeapAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        reAim();
        level.runtime.Step(BenchLevel::kFrame);
        ++frames;
    }
    const std::uint64_t allocs = HeapAllocationCount() - allocsBefore;
    const int shots = roundsBefore - rifle->bulletsInMagazine;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["shots"] = shots;
    state.counters["allocs_per_shot"] =
        shots > 0 ? static_cast<double>(allocs) / static_cast<double>(shots) : 0.0;
    if (firing && (shots < 95 || healthBefore - health->currentHealth != shots * 3)) {
        state.SkipWithError("the rifle did not hit the crate at 10 shots a second");
    }
    if (!firing && shots != 0) {
        state.SkipWithError("the rifle fired without the trigger");
    }
}

void BM_Level4FrameRifleIdle(benchmark::State& state) {
    SteadyFireFrame(state, false);
}
void BM_Level4FrameSteadyFire(benchmark::State& state) {
    SteadyFireFrame(state, true);
}
// What the level's shot pool costs its first frame: the copies made for every gun of the
// player's rig (the projectiles, flashes, tracers and each material's marks), the prefabs
// already loaded. Reports the copies made.
void BM_ShotPoolFill(benchmark::State& state) {
    BenchLevel level;
    if (!level.Open(state, "Level4", 1)) {
        return;
    }
    Scene* scene = level.runtime.activeScene();
    std::int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* holder = scene->CreateGameObject("BenchPools");
        auto* pool = holder->AddComponent<PrefabPool>();
        const std::size_t before = scene->objects().size();
        state.ResumeTiming();
        pool->Start();
        state.PauseTiming();
        made += static_cast<std::int64_t>(scene->objects().size() - before);
        DestroyImmediate(holder);
        state.ResumeTiming();
    }
    state.counters["objects_made"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ShotPoolFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level4FrameRifleIdle)->Iterations(kFramesOfFire)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level4FrameSteadyFire)->Iterations(kFramesOfFire)->Unit(benchmark::kMicrosecond);

} // namespace
