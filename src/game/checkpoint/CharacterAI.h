// A person at the checkpoint: walks to a point or along a path, faces where it walks, switches
// between walk and idle, and carries its inspection data (verdicts, line, health, temperature).
#pragma once

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CharacterAI : public Behaviour {
    REFLECT_COMPONENT(CharacterAI)
public:
    float moveSpeed = 2.0f;     // units per second
    float rotationSpeed = 5.0f; // fraction of the remaining turn per second

private:
    Coroutine moveRoutine; // the running MoveTo / GoInside walk, so that a new one can stop it
    glm::vec3 targetPos{0.0f};
    bool moving = false; // set until the steering arrives at targetPos

public:
    AssetRef<AudioClip> voiceClip;
    std::string dialogueText;
    bool Quarantine = false;
    bool Safezone = false;
    bool Elimination = false;
    AssetRef<AudioClip> AudioSourceIdentify;
    bool identifyWithAudio = false;
    Ref<Animator> animator; // the controller on this object when the scene leaves it empty
    std::int32_t HealthDown = 0;
    std::int32_t InfectionUp = 0;
    std::int32_t StartingHealth = 100;
    std::int32_t StartingInfection = 0;
    float Temp = 0.0f; // degrees Fahrenheit
    bool canBeZombie = false;

    void Start() override;
    void Update() override;

    // A walk to `pos` that replaces any walk started here before; a replaced walk never calls
    // its callback.
    void MoveTo(glm::vec3 pos);
    void GoInside(glm::vec3 stopPos, std::function<void()> onReached);
    // Walks through the points in order. The caller runs it as its own routine, beside any walk
    // started by MoveTo or GoInside, which it neither stops nor is stopped by.
    Routine FollowPath(std::vector<Ref<Transform>> pathPoints);

private:
    Routine MoveRoutine(glm::vec3 pos, std::function<void()> onReached);
    void StartMove(glm::vec3 pos, std::function<void()> onReached);
    void Trigger(const char* name);
};
