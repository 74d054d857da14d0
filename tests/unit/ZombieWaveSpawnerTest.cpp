// The wave spawner on scenes built in code: the timing of the first batch and of the top-ups,
// which zombies count and block a point, the gun in the mixed levels, and the end of the wave.
#include "game/zombies/ZombieWaveSpawner.h"
#include "RuntimeFixture.h"
#include "game/combat/ObjectHealth.h"
#include "game/level/GameManager.h"
#include "game/level/ObjectSwitcher.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Both texts are looked up as fragments of the spawner's log lines, symbol included, so a change
// of wording there has to be made here too.
const char* const kNoPoint = "⚠ No free spawn point found, skipping spawn.";
const char* const kWaveDone = "🎯 Wave complete — all zombies eliminated!";

// Counts log entries, not occurrences: an entry holding the fragment twice adds one. The count
// runs from the last Build, which clears the capture.
std::size_t LinesContaining(const std::string& fragment) {
    std::size_t count = 0;
    for (const LogEntry& entry : Debug::Captured()) {
        count += entry.text.find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A level with its controller, a tool switcher, `zombies` zombies with a health of 100 under
// one parent and spawn points 10 apart along x under another. The spawner is added last and
// starts in the first frame; time is counted from that frame.
class Wave : public RuntimeFixture {
protected:
    void Build(int zombies, int points, const std::string& levelName = "Level5") {
        Debug::ClearCapture();
        Time::setTimeScale(1.0f);
        Random::InitState(7);
        NewScene(levelName);
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = levelName;
        auto* switcher = scene->CreateGameObject("Switcher")->AddComponent<ObjectSwitcher>();
        switcher->gunModel = scene->CreateGameObject("Gun");
        switcher->thermometerModel = scene->CreateGameObject("Thermometer");
        zombieParent = scene->CreateGameObject("Zombies");
        health.clear();
        for (int i = 0; i < zombies; ++i) {
            GameObject* zombie =
                scene->CreateGameObject("Zombie" + std::to_string(i), zombieParent->transform());
            zombie->transform()->setPosition({0, 0, -50});
            auto* h = zombie->AddComponent<ObjectHealth>();
            h->materialType = MaterialType::Zombie;
            h->isZombie = true;
            health.push_back(h);
        }
        pointParent = scene->CreateGameObject("SpawnPoints");
        for (int i = 0; i < points; ++i) {
            GameObject* point =
                scene->CreateGameObject("Point" + std::to_string(i), pointParent->transform());
            point->transform()->setPosition({10.0f * static_cast<float>(i), 0, 0});
        }
        spawner = scene->CreateGameObject("Spawner")->AddComponent<ZombieWaveSpawner>();
        spawner->zombieParent = zombieParent;
        spawner->spawnPointsParent = pointParent;
        now = 0.0;
        StepFrames(1);
    }

    // Runs on to `seconds` after the spawner's first frame.
    void At(double seconds) {
        while (now + kFrameSeconds * 0.5 < seconds) {
            StepFrames(1);
            now += kFrameSeconds;
        }
    }
    int Active() const { return spawner->CountActiveZombies(); }
    // As the weapon would: a killing hit, after which the health deactivates it 0.2 s later.
    void Kill(int index) { health[static_cast<std::size_t>(index)]->TakeDamage(1000); }
    GameObject* ZombieAt(int index) const {
        return health[static_cast<std::size_t>(index)]->gameObject();
    }

    GameManager* level = nullptr;
    GameObject* zombieParent = nullptr;
    GameObject* pointParent = nullptr;
    ZombieWaveSpawner* spawner = nullptr;
    std::vector<ObjectHealth*> health;
    double now = 0.0;
};

// Releases fall at 6.0, 6.5 and 7.0. The half-second wait also follows the third, so the top-up
// loop starts at 7.5 and acts at 13.5 and 19.5.
TEST_F(Wave, TheFirstBatchComesAtSixSecondsHalfASecondApartAndTopUpsEverySixAfter) {
    Build(10, 5);
    EXPECT_EQ(Active(), 0) << "every zombie is hidden at start";
    EXPECT_FALSE(ZombieAt(0)->activeSelf());
    struct Check {
        double at;
        int active;
    };
    At(5.95);
    EXPECT_EQ(Active(), 0);
    for (const Check c :
         {Check{6.05, 1}, Check{6.45, 1}, Check{6.55, 2}, Check{6.95, 2}, Check{7.05, 3}}) {
        At(c.at);
        EXPECT_EQ(Active(), c.active) << c.at;
    }
    At(8.0);
    Kill(0);
    At(13.45);
    EXPECT_EQ(Active(), 2);
    At(13.55);
    EXPECT_EQ(Active(), 3) << "the first top-up";
    EXPECT_EQ(spawner->releasedCount(), 4);
    At(14.0);
    Kill(1);
    Kill(2);
    At(19.45);
    EXPECT_EQ(Active(), 1);
    At(19.55);
    EXPECT_EQ(Active(), 3) << "both places filled in the same frame";
    EXPECT_EQ(spawner->releasedCount(), 6);
    // With at most three zombies out on five points, a free one is always left.
    EXPECT_EQ(LinesContaining(kNoPoint), 0u);
}

TEST_F(Wave, NoZombieComesOutBeforeTheGuardIsOnDutyAndTheBatchThenKeepsItsPace) {
    // The guard's rig joins at 8 s here, after the wave's delay: the batch waits for him, then
    // comes half a second apart from that moment; the top-ups keep their delay after it.
    Build(10, 5);
    GameObject* rig = scene->CreateGameObject("PlayerRig");
    rig->SetActive(false);
    level->Player = rig;
    level->CancelInvoke("preEnable"); // the guard comes when this test brings him
    At(7.95);
    EXPECT_EQ(Active(), 0) << "the wave's delay is over, but the guard is not there yet";
    rig->SetActive(true);
    struct Check {
        double at;
        int active;
    };
    for (const Check c : {Check{8.05, 1}, Check{8.45, 1}, Check{8.55, 2}, Check{9.05, 3}}) {
        At(c.at);
        EXPECT_EQ(Active(), c.active) << c.at;
    }
    Kill(0);
    At(15.4);
    EXPECT_EQ(Active(), 2);
    At(15.55);
    EXPECT_EQ(Active(), 3) << "the first top-up, 6 s after the batch's last 0.5 s";
}

// The point is moved after the spawner has started, so the test also shows that its place and turn
// are read at the moment of release.
TEST_F(Wave, ReleasedZombiesStandOnTheirPointFacingItsWay) {
    Build(1, 1);
    Transform* point = pointParent->transform()->GetChild(0);
    point->setPosition({3, 1, 4});
    point->setEulerAngles({0, 90, 0});
    At(6.05);
    ASSERT_TRUE(ZombieAt(0)->activeSelf());
    EXPECT_EQ(ZombieAt(0)->transform()->position(), glm::vec3(3, 1, 4));
    EXPECT_NEAR(ZombieAt(0)->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(health[0]->currentHealth, 100) << "its health started on its first activation";
}

TEST_F(Wave, AShortWaveEndsItsFirstBatchEarlyAndCompletesAtTheNextTopUpOnly) {
    Build(2, 3);
    At(6.55);
    EXPECT_EQ(Active(), 2);
    At(8.0);
    Kill(0);
    Kill(1);
    // The batch stopped after the second zombie: the top-up loop started at 7.0.
    At(12.95);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(LinesContaining(kWaveDone), 0u);
    EXPECT_TRUE(spawner->isWaveActive());
    At(13.05);
    EXPECT_EQ(LinesContaining(kWaveDone), 1u);
    EXPECT_FALSE(spawner->isWaveActive());
    At(30.0);
    EXPECT_EQ(LinesContaining(kWaveDone), 1u) << "complete is final";
}

// A limit of one shortens the first batch to a single zombie: release at 6.0, half a second's
// wait, then top-ups at 12.5 and 18.5.
TEST_F(Wave, ADyingZombieStillCountsAtATopUp) {
    Build(3, 2);
    spawner->maxActiveZombies = 1;
    At(12.45);
    ASSERT_EQ(Active(), 1);
    Kill(0); // gone at 12.65; the top-up comes at 12.5
    At(12.55);
    EXPECT_EQ(spawner->releasedCount(), 1) << "the dying zombie filled the only place";
    At(18.55);
    EXPECT_EQ(spawner->releasedCount(), 2);
}

// The skipped attempt at 6.5 still takes its half second, so top-ups come at 13.0 and 19.0. At
// 19.0 both places are empty: the second zombie takes the only point and the third is turned away,
// which gives the third warning.
TEST_F(Wave, ADyingZombieStillBlocksItsPointAndTheSkippedZombieWaits) {
    Build(3, 1);
    spawner->maxActiveZombies = 2;
    At(6.55);
    EXPECT_EQ(LinesContaining(kNoPoint), 1u) << "the second of the batch found the point taken";
    EXPECT_EQ(spawner->releasedCount(), 1);
    At(12.9);
    Kill(0); // gone at 13.1; the top-up comes at 13.0
    At(13.05);
    EXPECT_EQ(LinesContaining(kNoPoint), 2u);
    EXPECT_EQ(spawner->releasedCount(), 1);
    At(19.05);
    EXPECT_TRUE(ZombieAt(1)->activeSelf()) << "the skipped zombie is the next one released";
    EXPECT_EQ(LinesContaining(kNoPoint), 3u) << "and it blocks the point for the third";
    EXPECT_EQ(spawner->releasedCount(), 2);
}

TEST_F(Wave, OnlyZombiesCloserThanOneAndAHalfBlockAPoint) {
    Build(1, 0);
    // Points around the origin, where the test stands the zombie, and a spawner that starts
    // with them in place.
    for (const glm::vec3& at : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1.4999f), glm::vec3(0, 1.5f, 0),
                                glm::vec3(0, 0, 20)}) {
        GameObject* point = scene->CreateGameObject("P", pointParent->transform());
        point->transform()->setPosition(at);
    }
    // Switched off so that only the fresh spawner, which starts with the points in place, deals
    // with the zombie.
    spawner->gameObject()->SetActive(false);
    auto* fresh = scene->CreateGameObject("Spawner2")->AddComponent<ZombieWaveSpawner>();
    fresh->zombieParent = zombieParent;
    fresh->spawnPointsParent = pointParent;
    // Lets the fresh spawner start, well before its first release at six seconds. The zombie is
    // activated only afterwards, since a starting spawner hides every zombie.
    At(0.1);
    ZombieAt(0)->transform()->setPosition({0, 0, 0});
    ZombieAt(0)->SetActive(true);
    // Something else standing on a point does not block it.
    scene->CreateGameObject("Crate")->transform()->setPosition({0, 0, 20});

    // The distance from the origin serves as each point's name: 1, 1.4999, 1.5 and 20 all differ.
    // The two expected values compare exactly because 2.25 and 400 have exact roots.
    std::set<float> chosen;
    for (int draw = 0; draw < 60; ++draw) {
        Transform* point = fresh->GetFreeSpawnPoint();
        ASSERT_NE(point, nullptr);
        chosen.insert(glm::length(point->position()));
    }
    // Exactly 1.5 away does not block; each free point comes first in some order.
    EXPECT_EQ(chosen, (std::set<float>{1.5f, 20.0f}));

    // One unit from the far point and more than 19 from the others.
    ZombieAt(0)->transform()->setPosition({0, 0, 21});
    std::set<float> nearTheOrigin;
    for (int draw = 0; draw < 60; ++draw) {
        nearTheOrigin.insert(glm::length(fresh->GetFreeSpawnPoint()->position()));
    }
    EXPECT_EQ(nearTheOrigin.size(), 3u) << "only the far point is blocked now";
    EXPECT_EQ(nearTheOrigin.count(20.0f), 0u);

    ZombieAt(0)->SetActive(false);
    std::set<float> all;
    // More draws than before, as four points must now each turn up at least once.
    for (int draw = 0; draw < 200; ++draw) {
        all.insert(glm::length(fresh->GetFreeSpawnPoint()->position()));
    }
    EXPECT_EQ(all.size(), 4u) << "an inactive zombie blocks nothing";
}

// Each case builds its own scene and log, so the counts don't add up across levels. Two kills at
// 8.0 make the top-up at 13.5 release two zombies, five in all, while the number of switches stays
// as it was.
TEST_F(Wave, TheMixedLevelsTakeUpTheGunBeforeEachZombieOfTheFirstBatchOnly) {
    struct Case {
        const char* level;
        std::size_t switches;
    };
    for (const Case c :
         {Case{"Level4", 3}, Case{"Level7", 3}, Case{"Level5", 0}, Case{"Level8", 0}}) {
        Build(10, 5, c.level);
        At(6.05);
        EXPECT_EQ(LinesContaining("🔫 Switched to Gun"), c.switches ? 1u : 0u) << c.level;
        At(8.0);
        EXPECT_EQ(LinesContaining("🔫 Switched to Gun"), c.switches) << c.level;
        Kill(0);
        Kill(1);
        At(13.55);
        EXPECT_EQ(spawner->releasedCount(), 5) << c.level;
        EXPECT_EQ(LinesContaining("🔫 Switched to Gun"), c.switches)
            << c.level << ": no gun for a top-up";
    }
}

TEST_F(Wave, EmptyParentsEndOrHoldTheWave) {
    Build(0, 3);
    At(11.95);
    EXPECT_EQ(LinesContaining(kWaveDone), 0u);
    At(12.05);
    EXPECT_EQ(LinesContaining(kWaveDone), 1u) << "no zombies: complete at the first top-up";

    Build(3, 0);
    At(7.05);
    EXPECT_EQ(LinesContaining(kNoPoint), 3u);
    EXPECT_EQ(Debug::Captured().back().level, LogLevel::Warning);
    At(13.55);
    EXPECT_EQ(LinesContaining(kNoPoint), 6u);
    // Several further top-ups pass by now. Zombies still waiting for release keep the wave open,
    // even with none active.
    At(60.0);
    EXPECT_EQ(LinesContaining(kWaveDone), 0u) << "nowhere to release: the wave never ends";
    EXPECT_TRUE(spawner->isWaveActive());
    EXPECT_EQ(spawner->releasedCount(), 0);
}

} // namespace
