#include "game/zombies/ZombieWaveSpawner.h"

#include "game/level/GameManager.h"
#include "game/level/ObjectSwitcher.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

#include <utility>

namespace {
constexpr double kReleaseGap = 0.5;

// The mixed levels hand the guard his gun before each zombie of the first batch; every kill
// there switches him back to the thermometer.
bool TakesUpGunForRelease() {
    const GameManager* level = GameManager::Instance.get();
    return level != nullptr && (level->LevelName == "Level4" || level->LevelName == "Level7");
}

// A zombie takes its targets when it first comes on, and the guard's rig only joins the level at
// the intro's end: one released before then would never find him. A level without a rig to wait
// for does not wait.
bool GuardOnDuty() {
    const GameManager* level = GameManager::Instance.get();
    const GameObject* rig = level != nullptr ? level->Player.get() : nullptr;
    return rig == nullptr || rig->activeInHierarchy();
}
} // namespace

REFLECT_BEGIN(ZombieWaveSpawner, Behaviour) {
    t.Field("zombieParent", &ZombieWaveSpawner::zombieParent);
    t.Field("spawnPointsParent", &ZombieWaveSpawner::spawnPointsParent);
    t.Field("maxActiveZombies", &ZombieWaveSpawner::maxActiveZombies);
    t.Field("spawnDelay", &ZombieWaveSpawner::spawnDelay);
    t.Field("allZombies", &ZombieWaveSpawner::allZombies);
    t.Field("spawnPoints", &ZombieWaveSpawner::spawnPoints);
    t.Field("nextZombieIndex", &ZombieWaveSpawner::nextZombieIndex);
    t.Field("waveActive", &ZombieWaveSpawner::waveActive);
    t.Method("SpawnZombie", &ZombieWaveSpawner::SpawnZombie);
    t.Method("OnWaveComplete", &ZombieWaveSpawner::OnWaveComplete);
}

void ZombieWaveSpawner::Start() {
    if (GameObject* parent = zombieParent.get()) {
        for (int i = 0; i < parent->childCount(); ++i) {
            GameObject* zombie = parent->child(i);
            zombie->SetActive(false);
            allZombies.emplace_back(zombie);
        }
    }
    if (GameObject* parent = spawnPointsParent.get()) {
        for (int i = 0; i < parent->childCount(); ++i) {
            spawnPoints.emplace_back(parent->child(i)->transform());
        }
    }
    StartCoroutine(StartWave());
}

bool ZombieWaveSpawner::AllReleased() const {
    return static_cast<std::size_t>(nextZombieIndex) >= allZombies.size();
}

Routine ZombieWaveSpawner::StartWave() {
    waveActive = true;
    co_await WaitForSeconds{spawnDelay};
    co_await WaitUntil{[] { return GuardOnDuty(); }};
    // A release that found no free point still uses up its turn in the first batch.
    for (std::int32_t i = 0; i < maxActiveZombies && !AllReleased(); ++i) {
        if (TakesUpGunForRelease() && ObjectSwitcher::instance) {
            ObjectSwitcher::instance->SwitchToGun();
        }
        SpawnZombie();
        co_await WaitForSeconds{kReleaseGap};
    }
    while (waveActive) {
        co_await WaitForSeconds{spawnDelay};
        for (std::int32_t n = CountActiveZombies(); n < maxActiveZombies && !AllReleased(); ++n) {
            SpawnZombie();
        }
        if (AllZombiesCleared()) {
            OnWaveComplete();
            waveActive = false;
        }
    }
}

void ZombieWaveSpawner::SpawnZombie() {
    if (AllReleased()) {
        return;
    }
    Transform* point = GetFreeSpawnPoint();
    if (point == nullptr) {
        // The same zombie is tried again at the next release.
        Debug::LogWarning("⚠ No free spawn point found, skipping spawn.");
        return;
    }
    GameObject* zombie = allZombies[static_cast<std::size_t>(nextZombieIndex)].get();
    if (zombie != nullptr) {
        zombie->transform()->setPosition(point->position());
        zombie->transform()->setRotation(point->rotation());
        zombie->SetActive(true);
    }
    ++nextZombieIndex;
}

Transform* ZombieWaveSpawner::GetFreeSpawnPoint() const {
    // A fresh order at every call, so releases spread over the points.
    std::vector<Transform*> order;
    order.reserve(spawnPoints.size());
    for (const Ref<Transform>& point : spawnPoints) {
        if (point) {
            order.push_back(point.get());
        }
    }
    for (std::size_t i = order.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(Random::Range(0, static_cast<int>(i)));
        std::swap(order[i - 1], order[j]);
    }
    for (Transform* point : order) {
        bool blocked = false;
        for (const Ref<GameObject>& zombie : allZombies) {
            if (zombie && zombie->activeSelf() &&
                glm::distance(zombie->transform()->position(), point->position()) <
                    kBlockingDistance) {
                blocked = true;
                break;
            }
        }
        if (!blocked) {
            return point;
        }
    }
    return nullptr;
}

std::int32_t ZombieWaveSpawner::CountActiveZombies() const {
    std::int32_t active = 0;
    for (const Ref<GameObject>& zombie : allZombies) {
        active += zombie && zombie->activeSelf() ? 1 : 0;
    }
    return active;
}

bool ZombieWaveSpawner::AllZombiesCleared() const {
    return CountActiveZombies() == 0 && AllReleased();
}

void ZombieWaveSpawner::OnWaveComplete() {
    Debug::Log("🎯 Wave complete — all zombies eliminated!");
}
