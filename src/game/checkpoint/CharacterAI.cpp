#include "game/checkpoint/CharacterAI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <utility>

namespace {
// Both the approach test (horizontal) and the arrival test (full distance) use it.
constexpr float kArriveDistance = 0.05f;

// A step of at most `maxStep` from `from` straight toward `to`, landing on `to` when the rest
// is no longer than the step.
glm::vec3 StepToward(glm::vec3 from, glm::vec3 to, float maxStep) {
    const glm::vec3 offset = to - from;
    const float distance = glm::length(offset);
    if (distance == 0.0f || distance <= maxStep) {
        return to;
    }
    return from + offset / distance * maxStep;
}
} // namespace

REFLECT_BEGIN(CharacterAI, Behaviour) {
    t.Field("moveSpeed", &CharacterAI::moveSpeed);
    t.Field("rotationSpeed", &CharacterAI::rotationSpeed);
    t.Field("moveRoutine", &CharacterAI::moveRoutine);
    t.Field("targetPos", &CharacterAI::targetPos);
    t.Field("moving", &CharacterAI::moving);
    t.Field("voiceClip", &CharacterAI::voiceClip);
    t.Field("dialogueText", &CharacterAI::dialogueText);
    t.Field("Quarantine", &CharacterAI::Quarantine);
    t.Field("Safezone", &CharacterAI::Safezone);
    t.Field("Elimination", &CharacterAI::Elimination);
    t.Field("AudioSourceIdentify", &CharacterAI::AudioSourceIdentify);
    t.Field("identifyWithAudio", &CharacterAI::identifyWithAudio);
    t.Field("animator", &CharacterAI::animator);
    t.Field("HealthDown", &CharacterAI::HealthDown);
    t.Field("InfectionUp", &CharacterAI::InfectionUp);
    t.Field("StartingHealth", &CharacterAI::StartingHealth);
    t.Field("StartingInfection", &CharacterAI::StartingInfection);
    t.Field("Temp", &CharacterAI::Temp);
    t.Field("canBeZombie", &CharacterAI::canBeZombie);
}

void CharacterAI::Start() {
    if (!animator) {
        animator = GetComponent<Animator>();
    }
    // Every inspection starts from a healthy reading, whatever the scene data holds.
    StartingHealth = 100;
    StartingInfection = 0;
}

void CharacterAI::Update() {
    if (!moving) {
        return;
    }
    Transform* body = transform();
    glm::vec3 position = body->position();
    glm::vec3 flat = targetPos - position;
    flat.y = 0.0f;
    if (glm::length(flat) > kArriveDistance) {
        const float dt = Time::deltaTime();
        // Only the horizontal direction: a point above or below never tilts the body.
        const glm::quat facing = Rotation::LookRotation(flat, {0.0f, 1.0f, 0.0f});
        body->setRotation(Rotation::Slerp(body->rotation(), facing, rotationSpeed * dt));
        position = StepToward(position, targetPos, moveSpeed * dt);
        body->setPosition(position);
    }
    // The walk stops within 0.05 horizontally, so the character usually halts a little short.
    if (glm::length(targetPos - position) < kArriveDistance) {
        moving = false;
    }
}

void CharacterAI::MoveTo(glm::vec3 pos) {
    StartMove(pos, nullptr);
}

void CharacterAI::GoInside(glm::vec3 stopPos, std::function<void()> onReached) {
    StartMove(stopPos, std::move(onReached));
}

void CharacterAI::StartMove(glm::vec3 pos, std::function<void()> onReached) {
    if (moveRoutine) {
        StopCoroutine(moveRoutine);
    }
    moveRoutine = StartCoroutine(MoveRoutine(pos, std::move(onReached)));
}

Routine CharacterAI::MoveRoutine(glm::vec3 pos, std::function<void()> onReached) {
    targetPos = pos;
    moving = true;
    Trigger("walk");
    while (moving) {
        co_await NextFrame{};
    }
    Trigger("idle");
    if (onReached) {
        onReached();
    }
}

Routine CharacterAI::FollowPath(std::vector<Ref<Transform>> pathPoints) {
    // The routine belongs to whoever started it, so it can outlive this character.
    const Ref<CharacterAI> self(this);
    Trigger("walk");
    for (const Ref<Transform>& point : pathPoints) {
        // A point whose object is gone is passed over rather than walked to.
        if (!point) {
            continue;
        }
        targetPos = point->position();
        moving = true;
        while (moving) {
            co_await NextFrame{};
            if (!self) {
                co_return;
            }
        }
    }
    Trigger("idle");
}

void CharacterAI::Trigger(const char* name) {
    if (animator) {
        animator->SetTrigger(name);
    }
}
