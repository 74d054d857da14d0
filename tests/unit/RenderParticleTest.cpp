// Particle systems: emission over time, stopping while live particles finish, the particle cap.
#include "RuntimeFixture.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Particles : public RuntimeFixture {
protected:
    void SetUp() override {
        auto scene = std::make_unique<Scene>("Particles");
        system = scene->CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
        system->setStartLifetime(1.0f);
        system->setEmissionRate(20.0f);
        runtime.StartScene(std::move(scene));
    }

    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            runtime.Step(1.0 / 60);
        }
    }

    ParticleSystem* system = nullptr;
};

TEST_F(Particles, StopLetsTheLiveParticlesFinishTheirLives) {
    Run(0.5);
    ASSERT_TRUE(system->isEmitting()); // played on waking
    const int live = system->particleCount();
    EXPECT_NEAR(live, 10, 1); // 20 a second for half a second

    system->Stop();
    Run(0.75); // those born in the first quarter second are gone
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying()); // the younger half is still in the air
    EXPECT_GT(system->particleCount(), 0);
    EXPECT_LT(system->particleCount(), live);

    Run(0.35); // a whole lifetime since the last one was born
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());

    system->Play();
    EXPECT_TRUE(system->isPlaying());
}

TEST_F(Particles, NewParticlesTakeTheStartValuesOfTheirMoment) {
    system->Stop();
    system->Clear();
    system->setStartColor({1, 0, 0, 1});
    system->setStartSpeed(2.0f);
    system->Emit(1);
    system->setStartColor({0, 1, 0, 1});
    system->Emit(1);
    ASSERT_EQ(system->particleCount(), 2);
    EXPECT_EQ(system->particles()[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(system->particles()[1].color, glm::vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(glm::length(system->particles()[0].velocity), 2.0f);
    // Everything leaves along the cone's axis (+z), within its 25 degrees.
    EXPECT_GT(system->particles()[0].velocity.z, 2.0f * std::cos(glm::radians(25.0f)) - 1e-4f);
}

TEST_F(Particles, NeverMoreThanTheCap) {
    const FieldInfo* cap = ParticleSystem::StaticType().FindField("maxParticles");
    ASSERT_NE(cap, nullptr);
    cap->Set(system, std::int32_t{5});
    system->Emit(50);
    EXPECT_EQ(system->particleCount(), 5);
}

// A seeded run repeats exactly, also when it is not the first run of the process.
TEST(ParticleSeeds, ALaterRunInTheProcessDrawsTheSameParticles) {
    const auto positionsAfterHalfASecond = [] {
        PlatformRuntime runtime;
        auto scene = std::make_unique<Scene>("Particles");
        for (const char* name : {"Sparks", "Smoke"}) {
            scene->CreateGameObject(name)->AddComponent<ParticleSystem>()->setEmissionRate(20.0f);
        }
        runtime.StartScene(std::move(scene));
        for (int i = 0; i < 30; ++i) {
            runtime.Step(1.0 / 60);
        }
        std::vector<glm::vec3> positions;
        for (const ParticleSystem* system : ParticleSystem::Enabled()) {
            for (const Particle& p : system->particles()) {
                positions.push_back(p.position);
            }
        }
        return positions;
    };
    const std::vector<glm::vec3> first = positionsAfterHalfASecond();
    ASSERT_GE(first.size(), 10u);
    EXPECT_EQ(positionsAfterHalfASecond(), first);
}

} // namespace
