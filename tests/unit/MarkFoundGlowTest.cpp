// A found mark is seen: the beam hides the mark at once, and a glow from the level's pool shows
// at its place, following the person, for about a second; the pool hands its glows round and
// never grows, and every found mark pings.
#include "game/checkpoint/MarkFoundGlow.h"
#include "RuntimeFixture.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/MarkGlowPool.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

template <class T> void SetField(ParticleSystem* system, const char* name, T value) {
    const FieldInfo* field = ParticleSystem::StaticType().FindField(name);
    ASSERT_NE(field, nullptr) << name;
    field->Set(system, value);
}

// The scanner at the origin aiming along +z at a person 3 units ahead, whose marks stand in a
// row across her front; a pool of two glows, each a one-particle burst.
class FoundMark : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::SetEchoToConsole(false);
        NewScene("Level3");
        person = scene->CreateGameObject("Aisha")->AddComponent<CharacterAI>();
        person->transform()->setPosition({0, 0, 3});
        for (int i = 0; i < 3; ++i) {
            marks.push_back(Mark({0.5f * static_cast<float>(i), 0, 2.7f}));
        }
        scanner = scene->CreateGameObject("Scanner")->AddComponent<GunShootCloth>();
        firePoint = scene->CreateGameObject("FirePoint")->transform();
        scanner->firePoint = firePoint;
        AimAway();

        pool = scene->CreateGameObject("MarkGlows")->AddComponent<MarkGlowPool>();
        pool->ping = scene->CreateGameObject("Ping")->AddComponent<AudioSource>();
        pool->ping->setClip(
            AudioClip::FromSamples(std::vector<float>(4800, 0.1f), 1, AudioClip::kOutputRate));
        for (int i = 0; i < 2; ++i) {
            pool->glows.push_back(Glow());
        }
        StepFrames(1);
    }

    GameObject* Mark(glm::vec3 at) {
        GameObject* mark = scene->CreateGameObject("VirusMark");
        mark->setLayer(Layers::NameToLayer("virus"));
        mark->transform()->SetParent(person->transform());
        mark->transform()->setPosition(at);
        mark->transform()->setEulerAngles({0, 180, 0}); // out of the skin, toward the scanner
        mark->AddComponent<BoxCollider>()->setSize({0.1f, 0.1f, 0.1f});
        return mark;
    }

    MarkFoundGlow* Glow() {
        auto* glow = scene->CreateGameObject("Glow")->AddComponent<MarkFoundGlow>();
        GameObject* ring = scene->CreateGameObject("Ring");
        ring->transform()->SetParent(glow->transform());
        auto* particles = ring->AddComponent<ParticleSystem>();
        SetField(particles, "playOnAwake", false);
        SetField(particles, "looping", false);
        SetField(particles, "duration", 0.05f);
        SetField(particles, "rateOverTime", 0.0f);
        SetField(particles, "burstCount", std::int32_t{1});
        SetField(particles, "maxParticles", std::int32_t{1});
        SetField(particles, "startLifetime", 1.0f);
        SetField(particles, "startSpeed", 0.0f);
        glow->effects.push_back(particles);
        return glow;
    }

    void AimAt(const GameObject* mark) {
        firePoint->setPosition(mark->transform()->position() - glm::vec3(0, 0, 1));
    }
    void AimAway() { firePoint->setPosition({50, 0, 0}); }
    // Finds `mark` in one frame and turns the beam away again.
    void Find(const GameObject* mark) {
        AimAt(mark);
        StepFrames(1);
        AimAway();
    }

    static int ParticlesOf(const MarkFoundGlow& glow) {
        return glow.effects.front()->particleCount();
    }
    MarkFoundGlow& glow(int i) { return *pool->glows[static_cast<std::size_t>(i)]; }

    CharacterAI* person = nullptr;
    std::vector<GameObject*> marks;
    GunShootCloth* scanner = nullptr;
    Transform* firePoint = nullptr;
    MarkGlowPool* pool = nullptr;
};

TEST_F(FoundMark, IsHiddenAtOnceWhileItsGlowShowsAtItsPlaceForASecond) {
    EXPECT_FALSE(glow(0).isShowing());
    EXPECT_EQ(ParticlesOf(glow(0)), 0);

    AimAt(marks[0]);
    StepFrames(1);
    // In the frame of the find: the rules' mark is gone, the glow is lit where it was.
    EXPECT_FALSE(marks[0]->activeSelf());
    ASSERT_TRUE(glow(0).isShowing());
    EXPECT_EQ(glow(0).mark.get(), marks[0]->transform());
    EXPECT_LT(glm::distance(glow(0).transform()->position(), marks[0]->transform()->position()),
              1e-5f);
    EXPECT_EQ(ParticlesOf(glow(0)), 1);
    EXPECT_TRUE(pool->ping->isPlaying());
    AimAway();

    // The person steps aside: the glow goes with the mark.
    person->transform()->setPosition({1, 0, 3});
    StepSeconds(0.5);
    EXPECT_LT(glm::distance(glow(0).transform()->position(), marks[0]->transform()->position()),
              1e-5f);
    EXPECT_NEAR(glow(0).transform()->position().x, 1.0f, 1e-5f);
    EXPECT_TRUE(glow(0).isShowing());

    StepSeconds(0.4); // 0.92 s since the find
    EXPECT_TRUE(glow(0).isShowing());
    StepSeconds(0.1);
    EXPECT_FALSE(glow(0).isShowing());
    EXPECT_EQ(ParticlesOf(glow(0)), 0);
    EXPECT_FALSE(marks[0]->activeSelf());
}

TEST_F(FoundMark, ThePoolHandsOutIdleGlowsThenTheOldestAndNeverGrows) {
    Find(marks[0]);
    StepSeconds(0.2);
    Find(marks[1]);
    EXPECT_EQ(glow(0).mark.get(), marks[0]->transform());
    EXPECT_EQ(glow(1).mark.get(), marks[1]->transform());

    StepSeconds(0.2);
    Find(marks[2]); // both glows busy: the one shown longest moves on
    EXPECT_EQ(pool->glows.size(), 2u);
    EXPECT_EQ(glow(0).mark.get(), marks[2]->transform());
    EXPECT_LT(glow(0).age, 0.02f);
    EXPECT_EQ(ParticlesOf(glow(0)), 1);
    EXPECT_EQ(glow(1).mark.get(), marks[1]->transform());

    // A glow that has gone out is idle again and is taken first.
    StepSeconds(1.0);
    EXPECT_FALSE(glow(0).isShowing());
    EXPECT_FALSE(glow(1).isShowing());
    EXPECT_EQ(pool->ShowAt(*person->transform()), &glow(0));
}

TEST_F(FoundMark, EachMarkPingsAndAMarkFoundAgainDoesNothing) {
    Find(marks[0]);
    ASSERT_TRUE(pool->ping->isPlaying());
    pool->ping->Stop();

    // Switched back on by other code and met again: the rules count it once, and the
    // player hears and sees nothing new.
    marks[0]->SetActive(true);
    StepSeconds(1.1);
    Find(marks[0]);
    EXPECT_FALSE(pool->ping->isPlaying());
    EXPECT_FALSE(glow(0).isShowing());
    EXPECT_FALSE(glow(1).isShowing());

    Find(marks[1]);
    EXPECT_TRUE(pool->ping->isPlaying());
}

} // namespace
