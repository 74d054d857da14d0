// Releases a level's zombies in a wave: all hidden at start, then, once the guard is on duty, a
// first batch one by one at free spawn points, and every few seconds the active count topped up
// again, until every zombie has been released and none is left active.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <vector>

class ZombieWaveSpawner : public Behaviour {
    REFLECT_COMPONENT(ZombieWaveSpawner)
public:
    // A zombie standing closer than this to a spawn point keeps it from being used.
    static constexpr float kBlockingDistance = 1.5f;

    Ref<GameObject> zombieParent;      // its direct children are the wave's zombies
    Ref<GameObject> spawnPointsParent; // its direct children are the spawn points
    std::int32_t maxActiveZombies = 3;
    float spawnDelay = 6.0f; // before the first release and between top-ups

private:
    std::vector<Ref<GameObject>> allZombies; // child order
    std::vector<Ref<Transform>> spawnPoints; // child order
    std::int32_t nextZombieIndex = 0;        // only grows
    bool waveActive = false;

public:
    void Start() override;

    Routine StartWave();
    void SpawnZombie();
    Transform* GetFreeSpawnPoint() const;
    // Counts a zombie by its own active flag: one that has died but is still shown (the 0.2 s
    // before its health deactivates it) is still active.
    std::int32_t CountActiveZombies() const;
    bool AllZombiesCleared() const;
    void OnWaveComplete();

    bool isWaveActive() const { return waveActive; }
    std::int32_t releasedCount() const { return nextZombieIndex; }

private:
    bool AllReleased() const;
};
