/*
 * Measures the physics in two ways: the cost of a ray cast through the engine's own interface
 * beside Bullet's, and the cost of a fixed step with many moving bodies. For the rays, CrateGrid
 * builds a still world and a fixed set of rays, and each iteration sends the whole set through
 * three kinds of cast in turn, adding up time and hits separately. For the step, one scene is kept
 * for the whole run and its crates are put back at their starting places at intervals, with the
 * clock stopped.
 */
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/backend/BulletPhysics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// 1,000 static crates in a 10 x 10 x 10 grid, 4 units apart, and 256 rays from a sphere
// around the grid to random points inside it.
class CrateGrid {
public:
    static constexpr float kRayLength = 200.0f;

    CrateGrid() {
        Debug::SetEchoToConsole(false);
        runtime_.StartScene(std::make_unique<Scene>("Crates"));
        Scene& scene = *runtime_.activeScene();
        for (int i = 0; i < 1000; ++i) {
            GameObject* crate = scene.CreateGameObject("Crate");
            // The three digits of i are the grid cell: crate 357 sits in cell (7, 5, 3), at (28,
            // 20, 12).
            crate->transform()->setPosition(glm::vec3(static_cast<float>(i % 10),
                                                      static_cast<float>(i / 10 % 10),
                                                      static_cast<float>(i / 100)) *
                                            4.0f);
            crate->AddComponent<BoxCollider>();
        }
        // The fixed seed gives the same rays on every run, so that results can be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> inside(0.0f, 36.0f);
        std::normal_distribution<float> around(0.0f, 1.0f);
        const glm::vec3 middle(18.0f);
        for (int i = 0; i < 256; ++i) {
            // Three normal values, normalized, point in every direction with equal likelihood,
            // where uniform ones would crowd towards the corners of a cube.
            const glm::vec3 out =
                glm::normalize(glm::vec3(around(random), around(random), around(random)));
            // The farthest crate centre is about 31 from the middle, so at 60 each ray starts
            // outside the grid. No target is more than about 91 away, so a length of 200 carries
            // each ray out through the far side.
            const glm::vec3 origin = middle + out * 60.0f;
            const glm::vec3 target(inside(random), inside(random), inside(random));
            rays_.push_back({origin, glm::normalize(target - origin)});
        }
        // Puts the crates into the physics world now. With auto sync off, no later query would do
        // it, and the raw Bullet casts do not go through Physics at all.
        Physics::SyncTransforms();
    }

    const std::vector<Ray>& rays() const { return rays_; }

private:
    PlatformRuntime runtime_;
    std::vector<Ray> rays_;
};

// Our ray cast and Bullet's own closest-hit rayTest on the same world, timed in turns. The
// ratio counter is ours over raw; raw_same_flags casts with the exact convex test ours uses.
// Argument: whether queries sync transforms first (the default).
void BM_RaycastAgainstRawBullet(benchmark::State& state) {
    CrateGrid grid;
    Physics::setAutoSyncTransforms(state.range(0) != 0);
    // The cast to a reference throws if the active backend is not Bullet. The world belongs to the
    // runtime inside grid, so grid must outlive this reference.
    btCollisionWorld& bullet = dynamic_cast<BulletPhysics&>(*PhysicsSystem::Active()).bulletWorld();
    const float length = CrateGrid::kRayLength;
    // Casts every ray once and returns the number of hits. Bullet takes two end points instead of
    // a direction and a length, so the conversion is part of the raw time.
    const auto rawCast = [&](unsigned flags) {
        int hits = 0;
        for (const Ray& ray : grid.rays()) {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const glm::vec3 end = ray.origin + ray.direction * length;
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            closest.m_flags = flags;
            bullet.rayTest(from, to, closest);
            hits += closest.hasHit() ? 1 : 0;
        }
        return hits;
    };
    Clock::duration ours{}, raw{}, rawSame{};
    int oursHits = 0;
    int rawHits = 0;
    for (auto _ : state) {
        // Taking turns within one iteration spreads a slow spell of the machine over all three
        // sums, which keeps the ratios steadier than three separate runs would.
        const auto t0 = Clock::now();
        for (const Ray& ray : grid.rays()) {
            RaycastHit hit;
            oursHits += Physics::Raycast(ray.origin, ray.direction, hit, length) ? 1 : 0;
        }
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(rawCast(0));
        const auto t2 = Clock::now();
        // Only this pass adds to rawHits, so the hit check below compares casts that use the same
        // convex test.
        rawHits += rawCast(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest);
        const auto t3 = Clock::now();
        ours += t1 - t0;
        raw += t2 - t1;
        rawSame += t3 - t2;
    }
    // Ours test boxes exactly, where Bullet's convex cast lets a few rays slip past an edge:
    // ours may hit more often, never less.
    if (oursHits < rawHits) {
        state.SkipWithError(("our casts hit " + std::to_string(oursHits) + " times, Bullet's " +
                             std::to_string(rawHits))
                                .c_str());
    }
    // With 2000 hits of ours and 1990 of Bullet's, this gives 1000 * 10 / 2000 = 5.
    state.counters["extra_hits_per_1000"] =
        1000.0 * (oursHits - rawHits) / static_cast<double>(oursHits);
    // Each iteration casts the whole set once per kind, so this divisor serves all three sums.
    const double casts = static_cast<double>(state.iterations() * grid.rays().size());
    state.counters["ours_ns"] = Nanoseconds(ours) / casts;
    state.counters["raw_ns"] = Nanoseconds(raw) / casts;
    state.counters["raw_same_flags_ns"] = Nanoseconds(rawSame) / casts;
    state.counters["ratio"] = Nanoseconds(ours) / Nanoseconds(raw);
    state.counters["ratio_same_flags"] = Nanoseconds(ours) / Nanoseconds(rawSame);
}
BENCHMARK(BM_RaycastAgainstRawBullet)->ArgName("autoSync")->Arg(1)->Arg(0);

// One fixed step of 1,000 crates falling from one to four units onto a floor and settling,
// started over every 50 steps (one second) outside the timing.
void BM_FixedStep1000Bodies(benchmark::State& state) {
    Debug::SetEchoToConsole(false);
    PlatformRuntime runtime;
    runtime.StartScene(std::make_unique<Scene>("Falling"));
    Scene& scene = *runtime.activeScene();
    GameObject* floor = scene.CreateGameObject("Floor");
    // Half the floor's height of 1 below zero, which puts its top face at y = 0.
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({200, 1, 200});
    std::vector<Rigidbody*> crates;
    std::vector<glm::vec3> starts;
    for (int i = 0; i < 1000; ++i) {
        GameObject* crate = scene.CreateGameObject("Crate");
        crate->AddComponent<BoxCollider>();
        crates.push_back(crate->AddComponent<Rigidbody>());
        // Rows of 40 along x and 25 rows along z, 2 apart, with four heights in turn: crate 45
        // starts at (-30, 2.5, -23).
        starts.emplace_back(static_cast<float>(i % 40) * 2.0f - 40.0f, 1.5f + (i % 4),
                            static_cast<float>(i / 40) * 2.0f - 25.0f);
    }
    // Velocities are cleared along with the poses, or the crates would carry their old motion into
    // the next fall. The sync at the end hands the new poses to the physics world before the clock
    // starts again.
    const auto restart = [&] {
        for (std::size_t i = 0; i < crates.size(); ++i) {
            crates[i]->transform()->setPosition(starts[i]);
            crates[i]->transform()->setRotation(glm::quat(1, 0, 0, 0));
            crates[i]->setVelocity(glm::vec3(0.0f));
            crates[i]->setAngularVelocity(glm::vec3(0.0f));
        }
        Physics::SyncTransforms();
    };
    PhysicsSystem& physics = runtime.Get<PhysicsSystem>();
    int steps = 0;
    for (auto _ : state) {
        // The count is tested before it goes up, so the first iteration restarts too, then those
        // at 50, 100 and so on.
        if (steps++ % 50 == 0) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        physics.FixedStep(0.02f);
    }
}
BENCHMARK(BM_FixedStep1000Bodies)->Unit(benchmark::kMicrosecond);

} // namespace
