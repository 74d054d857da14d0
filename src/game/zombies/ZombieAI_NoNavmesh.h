// A zombie's behaviour without navigation: it walks straight at the nearest usable player,
// attacks within reach, drops from a roof before anything else, and dies when its health runs
// out. A blow that empties the player's health bar starts the player's death sequence.
#pragma once

#include "game/combat/ObjectHealth.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

#include <cstdint>
#include <vector>

class ZombieAI_WithAnim : public Behaviour {
    REFLECT_COMPONENT(ZombieAI_WithAnim)
public:
    // What one landed blow takes off the health bar's fill: a full bar lasts 112 blows.
    static constexpr float kBlowDamage = 0.009f;

    std::vector<Ref<Transform>> players; // filled from the tag "Player" at start when empty
    Ref<ObjectHealth> health;
    Ref<Rigidbody> rb;
    Ref<Animator> animator;
    float moveSpeed = 2.0f;     // advance per frame is this times the fixed physics step
    float rotationSpeed = 5.0f; // turn factor per frame, times the fixed physics step
    float detectionRange = 25.0f;
    float attackRange = 2.0f;
    float jumpForce = 5.0f; // downward speed of the timed roof jump
    std::int32_t groundLayer = 0;
    float attackDelay = 1.5f; // the blow lands after half of it; the cycle lasts 1.5 times it
    bool isAttacking = false;
    bool hasJumped = false;
    bool isDead = false;
    Ref<Transform> targetPlayer;

    void Start() override;
    void Update() override;

    Transform* GetNearestPlayer() const;
    void FollowPlayer(Transform* player);
    Routine Attack(Ref<Transform> player);
    void Die();
    Routine WaitThenJump();
    void JumpFromRoof();
    Routine CheckLanding();
    bool IsGrounded() const;
    // Hands the player's death sequence to the level, which runs it once whatever happens to
    // this zombie meanwhile.
    void FPSDeathEffect(Transform* player);

private:
    void SetAnimatorBool(const char* name, bool value);
};
