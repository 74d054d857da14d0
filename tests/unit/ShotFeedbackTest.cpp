// What the player sees and hears of a hit: the crosshair's hit and kill marks, the pooled flesh
// impacts, the zombie's flinch (which must leave everything the zombie does as it was) and the
// damage vignette over the guard's health bar.
#include "RuntimeFixture.h"
#include "game/combat/HitEffectPool.h"
#include "game/combat/ObjectHealth.h"
#include "game/combat/ShotHitEvent.h"
#include "game/hud/DamageVignette.h"
#include "game/hud/HitMarker.h"
#include "game/level/GameManager.h"
#include "game/zombies/ZombieAI_NoNavmesh.h"
#include "game/zombies/ZombieFlinch.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Stages small scenes in code and checks the feedback a hit gives. The crosshair marks and the
// impact pool are driven by raising ShotHitEvent directly, the flinch by dealing damage to an
// ObjectHealth, and the vignette by lowering the fill of the health bar it watches. After each
// stimulus the tests step frames and read back colours, particle counts, bone rotations or time
// left. The fixtures share no scene. The flinch tests run the same fight twice, with and without
// hits, and compare it frame by frame.
bool SameRotation(glm::quat a, glm::quat b) {
    // A quaternion and its negation are the same rotation, so their dot product may come out near
    // -1 as well as near 1. The absolute value accepts both.
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

// A health of the given material, to stand for what a shot hit.
ObjectHealth* Target(Scene& scene, MaterialType material) {
    auto* health = scene.CreateGameObject("Target")->AddComponent<ObjectHealth>();
    health->materialType = material;
    return health;
}

// The killed flag is simply what the caller says: no damage is dealt, so a killing hit can be
// raised on a target whose health was never touched.
ShotHit HitOn(ObjectHealth* health, bool killed, glm::vec3 point = {0, 1, 3}) {
    return ShotHit{health, point, {0, 0, -1}, {0, 0, 1}, killed};
}

// ---- the crosshair's marks ----

class HitMarks : public RuntimeFixture {
protected:
    void SetUp() override {
        NewScene("Marks");
        GameObject* root = scene->CreateGameObject("HitMarker");
        hitMark = scene->CreateGameObject("Hit", root->transform())->AddComponent<Image>();
        // An alpha below 1 shows that the mark comes up at its authored strength and is not forced
        // to full opacity.
        hitMark->color = {1, 1, 1, 0.9f};
        killMark = scene->CreateGameObject("Kill", root->transform())->AddComponent<Image>();
        killMark->color = {1, 0, 0, 1};
        marker = root->AddComponent<HitMarker>();
        marker->hitMark = hitMark;
        marker->killMark = killMark;
        // The marks are assigned before this frame, so the marker has them when it first runs. The
        // tests expect both to be off afterwards.
        StepFrames(1);
    }

    HitMarker* marker = nullptr;
    Image* hitMark = nullptr;
    Image* killMark = nullptr;
};

// All cases run in one scene, so each has to leave both marks off for the next; the assertions at
// the top of the loop hold it to that.
TEST_F(HitMarks, EachHitShowsItsOwnMarkForItsTime) {
    struct Case {
        const char* what;
        MaterialType material;
        bool killed;
        bool hitShown;
        bool killShown;
    };
    // The last two rows show that the material counts before the kill does: a barrel that is
    // destroyed still gives no kill mark.
    const Case cases[] = {
        {"a zombie hit", MaterialType::Zombie, false, true, false},
        {"a zombie killed", MaterialType::Zombie, true, false, true},
        {"a crate hit", MaterialType::Wood, false, false, false},
        {"a barrel blown up", MaterialType::Barrel, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(hitMark->enabled());
        ASSERT_FALSE(killMark->enabled());
        // The marks are read straight after the event with no frame in between, so the marker has
        // to answer inside Raise.
        ShotHitEvent::Raise(HitOn(Target(*scene, c.material), c.killed));
        EXPECT_EQ(hitMark->enabled(), c.hitShown);
        EXPECT_EQ(killMark->enabled(), c.killShown);
        if (c.hitShown) {
            EXPECT_FLOAT_EQ(hitMark->color.a, 0.9f); // full, as authored, at first
        }
        // Fading in the second half of its time, gone after it.
        const float shown = c.killShown ? marker->killShowTime : marker->hitShowTime;
        // Where no mark is due this falls back to the hit mark's time, and the wait only gives a
        // wrong mark time to appear.
        StepSeconds(shown * 0.75);
        Image* mark = c.killShown ? killMark : hitMark;
        if (c.hitShown || c.killShown) {
            EXPECT_TRUE(mark->enabled());
            // The limits are the alphas authored in SetUp, 1 for the kill mark and 0.9 for the hit
            // mark, so anything below them means the fade has begun.
            EXPECT_LT(mark->color.a, c.killShown ? 1.0f : 0.9f);
            EXPECT_GT(mark->color.a, 0.0f);
        }
        // Together with the 0.75 already stepped this makes the whole show time. The extra 0.02 s
        // carries it past the end whatever the frame rounding.
        StepSeconds(shown * 0.25 + 0.02);
        EXPECT_FALSE(hitMark->enabled());
        EXPECT_FALSE(killMark->enabled());
    }
}

TEST_F(HitMarks, AKillReplacesTheTicksOfTheHitBefore) {
    ObjectHealth* zombie = Target(*scene, MaterialType::Zombie);
    ShotHitEvent::Raise(HitOn(zombie, false));
    // Two frames keep the hit mark well inside its time, so only the kill can be what switches it
    // off.
    StepFrames(2);
    ShotHitEvent::Raise(HitOn(zombie, true));
    EXPECT_FALSE(hitMark->enabled());
    EXPECT_TRUE(killMark->enabled());
    // No frame has been stepped since the kill, so its full time must still be left.
    EXPECT_FLOAT_EQ(marker->killTimeLeft(), marker->killShowTime);
}

TEST_F(HitMarks, AMarkerSwitchedOffHearsNoMoreHits) {
    marker->gameObject()->SetActive(false);
    ShotHitEvent::Raise(HitOn(Target(*scene, MaterialType::Zombie), false));
    EXPECT_FALSE(hitMark->enabled());
    // The time left has to stay at zero too, or the missed hit would show up late once the marker
    // is switched on again.
    EXPECT_EQ(marker->hitTimeLeft(), 0.0f);
    // Switching the marker back on has to make it listen again, which the next hit proves.
    marker->gameObject()->SetActive(true);
    ShotHitEvent::Raise(HitOn(Target(*scene, MaterialType::Zombie), false));
    EXPECT_TRUE(hitMark->enabled());
}

// ---- the pooled impacts ----

class Impacts : public RuntimeFixture {
protected:
    void SetUp() override {
        NewScene("Impacts");
        GameObject* holder = scene->CreateGameObject("HitEffects");
        pool = holder->AddComponent<HitEffectPool>();
        // The effect is set before the first frame, because the tests expect the pool to be full
        // once that frame has run.
        pool->effect = Assets::Load<Prefab>("impacts/ZombieHit");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with a missing prefab.
        ASSERT_TRUE(pool->effect);
        StepFrames(1);
    }

    std::size_t ObjectsInScene() const { return scene->objects().size(); }

    HitEffectPool* pool = nullptr;
};

TEST_F(Impacts, AHundredHitsReuseThePoolMadeAtTheStart) {
    ASSERT_EQ(pool->pooledCount(), pool->poolSize);
    ObjectHealth* zombie = Target(*scene, MaterialType::Zombie);
    // Counted after the target is made, so the target itself does not pass for growth of the
    // scene.
    const std::size_t objects = ObjectsInScene();
    for (int shot = 0; shot < 100; ++shot) {
        const glm::vec3 at{0.1f * static_cast<float>(shot), 1.2f, 4.0f};
        // Read before the shot, since the hit uses this copy up. The number also serves as the
        // index of the copy among the pool's children.
        const int copy = pool->nextCopy();
        ShotHitEvent::Raise(HitOn(zombie, false, at));
        // The copy taken is at the wound, a little out of it, and spraying.
        const Transform* placed = pool->transform()->children()[static_cast<std::size_t>(copy)];
        // Shots land 0.1 apart, twice this tolerance. A copy still lying where the previous shot
        // hit, say at x 0.3 when shot 4 is at 0.4, would fail.
        EXPECT_LT(glm::distance(placed->position(), at), 0.05f) << "shot " << shot;
        const auto* spray = placed->gameObject()->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(spray, nullptr);
        EXPECT_GT(spray->particleCount(), 0) << "shot " << shot;
        StepFrames(6); // a held rifle's pace
    }
    EXPECT_EQ(pool->pooledCount(), pool->poolSize);
    // Plays are counted per hit, not per copy, so the count runs on as copies are reused.
    EXPECT_EQ(pool->playedCount(), 100);
    EXPECT_EQ(ObjectsInScene(), objects);
}

TEST_F(Impacts, OnlyZombieFleshBleeds) {
    ShotHitEvent::Raise(HitOn(Target(*scene, MaterialType::Wood), false));
    // Skin is flesh as well, but not a zombie's, so it must not set off the effect.
    ShotHitEvent::Raise(HitOn(Target(*scene, MaterialType::Skin), false));
    EXPECT_EQ(pool->playedCount(), 0);
    for (Transform* copy : pool->transform()->children()) {
        EXPECT_EQ(copy->gameObject()->GetComponentInChildren<ParticleSystem>()->particleCount(), 0);
    }
}

// ---- the flinch ----

// One frame of what a zombie does: where it is, which way it faces, whether it attacks, and
// the guard's health bar.
struct ZombieFrame {
    glm::vec3 position;
    glm::quat rotation;
    bool attacking;
    float fill;
    // Blows logged since the scene was built, a running total and not the blows of this frame
    // alone.
    std::size_t blows;
    bool operator==(const ZombieFrame&) const = default;
};

// There is no SetUp: the tests call Build themselves, because one of them needs the same scene
// twice from the same start.
class Flinch : public RuntimeFixture {
protected:
    void Build() {
        // Run counts blows by reading the whole captured log, so lines left from an earlier run
        // would be added to this one.
        Debug::ClearCapture();
        // The time scale outlives a scene, and a test below sets it to zero, so each build puts it
        // back to normal.
        Time::setTimeScale(1.0f);
        NewScene("Flinch");
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->playerHealth = scene->CreateGameObject("PlayerHealth")->AddComponent<Image>();
        GameObject* guard = scene->CreateGameObject("Guard");
        guard->setTag("Player");
        GameObject* zombie = scene->CreateGameObject("Zombie");
        zombie->transform()->setPosition({0, 0, 6});
        // Half a turn points the zombie's forward from +z to -z, from its place at z 6 towards the
        // guard at the origin.
        zombie->transform()->setRotation(Rotation::FromEuler({0, 180, 0}));
        zombie->AddComponent<BoxCollider>()->setSize({1, 2, 1});
        auto* body = zombie->AddComponent<Rigidbody>();
        body->setUseGravity(false);
        body->setFreezeRotation(true);
        health = zombie->AddComponent<ObjectHealth>();
        // Far more than Run takes away: 17 hits of 1 damage each at the spacing used below.
        health->maxHealth = 1000;
        health->materialType = MaterialType::Zombie;
        health->isZombie = true;
        ai = zombie->AddComponent<ZombieAI_WithAnim>();
        GameObject* hips = scene->CreateGameObject("Hips", zombie->transform());
        chest = scene->CreateGameObject("Chest", hips->transform())->transform();
        chest->setLocalPosition({0, 1.3f, 0});
        head = scene->CreateGameObject("Head", chest)->transform();
        // The flinch is handed no bones; it is added once hips, chest and head already hang below
        // the zombie.
        flinch = zombie->AddComponent<ZombieFlinch>();
    }

    // Six seconds of the zombie walking up to the guard and striking, hit every `hitEvery`
    // frames (never, at 0) by a shot that cannot kill it.
    std::vector<ZombieFrame> Run(int hitEvery, float* strongestFlinch = nullptr) {
        // A fresh scene for each run, so that two runs differ only in the hits.
        Build();
        std::vector<ZombieFrame> frames;
        for (int frame = 0; frame < 360; ++frame) {
            // Frame 0 has to be excluded by hand, since 0 is a multiple of everything. With a
            // spacing of 17 the hits fall on frames 17 to 289, and the last 60 frames pass without
            // any, so lasting after-effects would show too.
            if (hitEvery > 0 && frame > 0 && frame % hitEvery == 0 && frame < 300) {
                health->TakeDamage(1);
            }
            StepFrames(1);
            if (strongestFlinch != nullptr) {
                *strongestFlinch = std::max(*strongestFlinch, flinch->weight());
            }
            std::size_t blows = 0;
            // The log is read from its beginning each frame, which is what makes the blow count
            // cumulative.
            for (const LogEntry& entry : Debug::Captured()) {
                blows += entry.text.find("Zombie hit player") != std::string::npos ? 1 : 0;
            }
            const Transform* self = ai->transform();
            frames.push_back({self->position(), self->rotation(), ai->isAttacking,
                              level->playerHealth->fillAmount, blows});
        }
        return frames;
    }

    GameManager* level = nullptr;
    ObjectHealth* health = nullptr;
    ZombieAI_WithAnim* ai = nullptr;
    ZombieFlinch* flinch = nullptr;
    Transform* chest = nullptr;
    Transform* head = nullptr;
};

TEST_F(Flinch, HitsChangeNothingTheZombieDoes) {
    const std::vector<ZombieFrame> calm = Run(0);
    float strongest = 0.0f;
    const std::vector<ZombieFrame> shot = Run(17, &strongest);
    // This check and the next keep the comparison from passing emptily: the hits must really have
    // caused a flinch, and the zombie must really have struck.
    EXPECT_GT(strongest, 0.9f) << "the hits never made it flinch";
    ASSERT_GT(calm.back().blows, 0u) << "the zombie never got to strike";
    ASSERT_EQ(calm.size(), shot.size());
    for (std::size_t i = 0; i < calm.size(); ++i) {
        // Positions are compared exactly, without tolerance, so even a tiny push from a hit shows,
        // at the first frame where the runs part.
        ASSERT_EQ(calm[i].position, shot[i].position) << "frame " << i;
        ASSERT_TRUE(SameRotation(calm[i].rotation, shot[i].rotation)) << "frame " << i;
        ASSERT_EQ(calm[i].attacking, shot[i].attacking) << "frame " << i;
        ASSERT_EQ(calm[i].fill, shot[i].fill) << "frame " << i;
        ASSERT_EQ(calm[i].blows, shot[i].blows) << "frame " << i;
    }
}

TEST_F(Flinch, TheChestSnapsBackAndComesToRestWithNothingLeftOn) {
    Build();
    StepFrames(2);
    // The rest pose is read after the scene has run, before any damage, and is what both bones
    // must return to.
    const glm::quat chestRest = chest->localRotation();
    const glm::quat headRest = head->localRotation();
    health->TakeDamage(10);
    // A fifth of the flinch time is where the weight peaks; the weight test below has the same
    // point at 0.05 s of 0.25 s.
    StepSeconds(flinch->flinchTime * 0.2);
    EXPECT_GT(flinch->weight(), 0.9f);
    // Back: the chest's up axis leans away from the zombie's forward.
    const glm::vec3 up = chest->localRotation() * glm::vec3(0, 1, 0);
    // A lean of more than about 11.5 degrees, whose sine is 0.2.
    EXPECT_LT(up.z, -0.2f);
    EXPECT_FALSE(SameRotation(head->localRotation(), headRest));
    // Hit again mid-flinch and paused for a while: nothing piles up.
    health->TakeDamage(10);
    // With time stopped the flinch stays at one strength for 30 frames. If each frame turned the
    // bones from where the last one left them, the angles would add up and the rest pose would be
    // lost.
    Time::setTimeScale(0.0f);
    StepFrames(30);
    Time::setTimeScale(1.0f);
    // The second hit came just before the pause, so its whole flinch is still to run when time
    // resumes.
    StepSeconds(flinch->flinchTime + 0.05);
    EXPECT_EQ(flinch->weight(), 0.0f);
    EXPECT_TRUE(SameRotation(chest->localRotation(), chestRest));
    EXPECT_TRUE(SameRotation(head->localRotation(), headRest));
}

TEST(FlinchWeight, SnapsUpFastAndEasesBack) {
    const float d = 0.25f;
    EXPECT_EQ(ZombieFlinch::WeightAt(0.0f, d), 0.0f);
    EXPECT_NEAR(ZombieFlinch::WeightAt(0.05f, d), 1.0f, 1e-5f);
    EXPECT_GT(ZombieFlinch::WeightAt(0.03f, d), ZombieFlinch::WeightAt(0.2f, d));
    EXPECT_EQ(ZombieFlinch::WeightAt(d, d), 0.0f);
    // A duration of zero must give no flinch at all, not a division by zero.
    EXPECT_EQ(ZombieFlinch::WeightAt(0.1f, 0.0f), 0.0f);
}

// ---- the damage vignette ----

class Vignette : public RuntimeFixture {
protected:
    void SetUp() override {
        NewScene("Vignette");
        bar = scene->CreateGameObject("Fill")->AddComponent<Image>();
        bar->color = {0.3f, 0.85f, 0.45f, 1.0f};
        picture = scene->CreateGameObject("Vignette")->AddComponent<Image>();
        picture->color = {0.8f, 0.0f, 0.0f, 1.0f};
        picture->raycastTarget = false;
        vignette = scene->CreateGameObject("DamageVignette")->AddComponent<DamageVignette>();
        vignette->vignette = picture;
        vignette->healthBar = bar;
        // These frames let the vignette see the full bar first, so that a later drop in the fill
        // counts as a blow.
        StepFrames(2);
    }

    Image* bar = nullptr;
    Image* picture = nullptr;
    DamageVignette* vignette = nullptr;
};

TEST_F(Vignette, ABlowPulsesRedAndTheRedFades) {
    EXPECT_FALSE(picture->enabled());
    // No event is raised: the drop in the bar's fill is the vignette's only sign of a blow.
    bar->fillAmount -= ZombieAI_WithAnim::kBlowDamage;
    StepFrames(1);
    EXPECT_TRUE(picture->enabled());
    const float first = picture->color.a;
    // The tolerance leaves room for the little the pulse may have faded within its first frame.
    EXPECT_NEAR(first, vignette->pulseAlpha, 0.05f);
    EXPECT_FLOAT_EQ(picture->color.r, 0.8f);
    StepSeconds(vignette->pulseTime * 0.5);
    EXPECT_LT(picture->color.a, first);
    EXPECT_GT(picture->color.a, 0.0f);
    StepSeconds(vignette->pulseTime * 0.5 + 0.02);
    EXPECT_FALSE(picture->enabled());
    EXPECT_EQ(vignette->alpha(), 0.0f);
    // The bar keeps its colour and its fill: the vignette only watches it.
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f - ZombieAI_WithAnim::kBlowDamage);
    EXPECT_FLOAT_EQ(bar->color.g, 0.85f);
}

TEST_F(Vignette, LowHealthKeepsAFaintPulseAndARedBarUntilHealthIsBack) {
    bar->fillAmount = 0.29f;
    // The drop from 1 to 0.29 is a blow in itself, and its stronger pulse would spoil the highest
    // alpha measured below.
    StepSeconds(vignette->pulseTime + 0.1); // past the blow's own pulse
    EXPECT_TRUE(vignette->isLowHealth());
    EXPECT_EQ(bar->color, vignette->lowHealthColor);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames(1);
        ASSERT_TRUE(picture->enabled());
        lowest = std::min(lowest, vignette->alpha());
        highest = std::max(highest, vignette->alpha());
    }
    EXPECT_GE(lowest, vignette->lowAlphaMin - 1e-4f);
    EXPECT_LE(highest, vignette->lowAlphaMax + 1e-4f);
    EXPECT_GT(highest - lowest, 0.05f) << "it must beat, not sit still";
    // A rising fill is no blow, so the picture must be off one frame later, without a last pulse.
    bar->fillAmount = 1.0f;
    StepFrames(1);
    EXPECT_FALSE(vignette->isLowHealth());
    EXPECT_EQ(bar->color, glm::vec4(0.3f, 0.85f, 0.45f, 1.0f));
    EXPECT_FALSE(picture->enabled());
}

TEST_F(Vignette, TheBarAtExactlyTheLineIsNotLow) {
    // Only the low-health state is checked, since getting to this level is itself a drop and sets
    // off a pulse.
    bar->fillAmount = vignette->lowHealth;
    StepFrames(1);
    EXPECT_FALSE(vignette->isLowHealth());
}

} // namespace
