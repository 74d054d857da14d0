/*
 * Drives a zombie from a per-frame Update that checks, in this order, death, the roof, the nearest
 * usable player and the distance to him, and then walks, attacks or stands. Attacks and the roof
 * drop run as coroutines beside Update and talk to it through flags: isAttacking holds back a
 * second attack, isOnRoof on the health component holds back everything but dying, and isDead ends
 * Update's work for good. A blow lowers the level's shared health bar, and when that is empty the
 * death sequence takes over.
 */
#include "game/zombies/ZombieAI_NoNavmesh.h"

#include "game/combat/WeaponKitMovement.h"
#include "game/level/GameManager.h"
#include "game/zombies/PlayerDeathSequence.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <limits>

namespace {
constexpr double kRoofWait = 1.0;
// Measured down from the zombie's own position, so its origin must come within this distance of
// the ground to count as landed.
constexpr float kGroundRayLength = 1.2f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// An object without the kit's movement component stays a target; a disabled one is a player
// who is dead or otherwise out of the game.
bool IsUsable(const Transform* player) {
    if (player == nullptr || !player->gameObject()->activeInHierarchy()) {
        return false;
    }
    const auto* kit = player->GetComponent<WeaponKitMovement>();
    return kit == nullptr || kit->enabled();
}
} // namespace

REFLECT_BEGIN(ZombieAI_WithAnim, Behaviour) {
    t.Field("players", &ZombieAI_WithAnim::players);
    t.Field("health", &ZombieAI_WithAnim::health);
    t.Field("rb", &ZombieAI_WithAnim::rb);
    t.Field("animator", &ZombieAI_WithAnim::animator);
    t.Field("moveSpeed", &ZombieAI_WithAnim::moveSpeed);
    t.Field("rotationSpeed", &ZombieAI_WithAnim::rotationSpeed);
    t.Field("detectionRange", &ZombieAI_WithAnim::detectionRange);
    t.Field("attackRange", &ZombieAI_WithAnim::attackRange);
    t.Field("jumpForce", &ZombieAI_WithAnim::jumpForce);
    t.Field("groundLayer", &ZombieAI_WithAnim::groundLayer);
    t.Field("attackDelay", &ZombieAI_WithAnim::attackDelay);
    t.Field("isAttacking", &ZombieAI_WithAnim::isAttacking);
    t.Field("hasJumped", &ZombieAI_WithAnim::hasJumped);
    t.Field("isDead", &ZombieAI_WithAnim::isDead);
    t.Field("targetPlayer", &ZombieAI_WithAnim::targetPlayer);
    t.Method("Die", &ZombieAI_WithAnim::Die);
    t.Method("JumpFromRoof", &ZombieAI_WithAnim::JumpFromRoof);
}

void ZombieAI_WithAnim::Start() {
    rb = GetComponent<Rigidbody>();
    animator = GetComponent<Animator>();
    health = GetComponent<ObjectHealth>();
    // Targets already set in the scene data are kept; the search by tag is just the fallback, and
    // it runs once, so players who are tagged later are not picked up.
    if (players.empty()) {
        for (GameObject* tagged : GameObject::FindGameObjectsWithTag("Player")) {
            players.push_back(tagged->transform());
        }
    }
    // A roof zombie is kinematic while it waits, so gravity cannot pull it down before
    // JumpFromRoof releases it.
    if (health && health->isZombie && health->isOnRoof) {
        if (rb) {
            rb->setIsKinematic(true);
        }
        StartCoroutine(WaitThenJump());
    }
}

void ZombieAI_WithAnim::Update() {
    if (isDead) {
        return;
    }
    // A missing health component counts as dead. This test comes before the roof test, so a zombie
    // can also be killed while still up there.
    if (!health || health->currentHealth <= 0) {
        Die();
        return;
    }
    // CheckLanding clears this flag; until then the zombie neither walks nor attacks.
    if (health->isOnRoof) {
        return;
    }
    targetPlayer = GetNearestPlayer();
    Transform* target = targetPlayer.get();
    if (target == nullptr) {
        return;
    }
    // A full 3D distance: height counts, so a player 3 units straight above is out of an
    // attackRange of 2.
    const float d = glm::distance(transform()->position(), target->position());
    // With the default ranges, a player at 25 is followed, one at 2 is attacked and one beyond 25
    // leaves the zombie standing.
    if (d <= detectionRange && d > attackRange) {
        FollowPlayer(target);
    } else if (d <= attackRange) {
        if (!isAttacking) {
            StartCoroutine(Attack(target));
        }
    } else {
        SetAnimatorBool("isWalking", false);
    }
}

// Gives nullptr when no listed player is usable, and Update then does nothing that frame. Starting
// from infinity lets the first usable player be chosen at whatever distance.
Transform* ZombieAI_WithAnim::GetNearestPlayer() const {
    Transform* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    const glm::vec3 self = transform()->position();
    for (const Ref<Transform>& candidate : players) {
        Transform* player = candidate.get();
        if (!IsUsable(player)) {
            continue;
        }
        // Only a strictly nearer one replaces the choice: of equals, the first listed wins.
        const float d = glm::distance(self, player->position());
        if (d < nearestDistance) {
            nearest = player;
            nearestDistance = d;
        }
    }
    return nearest;
}

void ZombieAI_WithAnim::FollowPlayer(Transform* player) {
    Transform* self = transform();
    const float step = Time::fixedDeltaTime();
    const glm::vec3 from = self->position();
    const glm::vec3 to = player->position();
    const glm::vec3 facing{to.x - from.x, 0.0f, to.z - from.z};
    // Straight above or below there is no way to face: keep the heading.
    if (glm::dot(facing, facing) > 0.0f) {
        const glm::quat wanted = Rotation::LookRotation(facing, kUp);
        // Covers a fraction of the remaining turn, so it is quick at first and then eases: with a
        // fixed step of 0.02 and rotationSpeed 5 that is a tenth of the angle per call.
        self->setRotation(Rotation::Slerp(self->rotation(), wanted, step * rotationSpeed));
    }
    // Deliberately the fixed step, though this runs once a rendered frame: the pace the zombies
    // were tuned at.
    if (Rigidbody* body = rb.get()) {
        // The step follows the heading just set, not the line to the player, so a zombie that is
        // still turning walks a curve. At moveSpeed 2 and a fixed step of 0.02 it advances 0.04
        // units.
        body->MovePosition(from + self->forward() * moveSpeed * step);
    }
    SetAnimatorBool("isWalking", true);
}

// Takes a Ref because the player may be gone by the time the wait is over.
Routine ZombieAI_WithAnim::Attack(Ref<Transform> player) {
    isAttacking = true;
    SetAnimatorBool("isAttacking", true);
    // With the default attackDelay of 1.5 the blow comes at 0.75 s, and the wait after it ends the
    // cycle at 2.25 s, hit or miss.
    co_await WaitForSeconds{attackDelay * 0.5};
    // The blow lands only on a player still within reach when it comes down.
    Transform* target = player.get();
    if (target != nullptr &&
        glm::distance(transform()->position(), target->position()) <= attackRange) {
        Debug::Log({"Zombie hit player: ", target->gameObject()->name()});
        // A blow is heavier and longer than a shot.
        Input::Rumble(0.9f, 0.4f, 0.3f);
        GameManager* level = GameManager::Instance.get();
        if (Image* bar = level != nullptr ? level->playerHealth.get() : nullptr) {
            // The clamp turns the last partial blow into exactly empty: a bar at 0.005 goes to 0,
            // not to -0.004, and the test below starts the death sequence.
            bar->fillAmount = std::clamp(bar->fillAmount - kBlowDamage, 0.0f, 1.0f);
            if (bar->fillAmount <= 0.0f) {
                FPSDeathEffect(target);
            }
        }
    }
    co_await WaitForSeconds{attackDelay};
    isAttacking = false;
    SetAnimatorBool("isAttacking", false);
}

void ZombieAI_WithAnim::Die() {
    isDead = true;
    if (Animator* animation = animator.get()) {
        animation->SetTrigger("Die");
    }
    if (Rigidbody* body = rb.get()) {
        // With its collider off the body has nothing to rest on; being kinematic keeps it from
        // falling through the floor.
        body->setIsKinematic(true);
    }
    if (auto* collider = GetComponent<Collider>()) {
        collider->setEnabled(false);
    }
}

Routine ZombieAI_WithAnim::WaitThenJump() {
    co_await WaitForSeconds{kRoofWait};
    JumpFromRoof();
}

void ZombieAI_WithAnim::JumpFromRoof() {
    // The jump can be called by name as well as by the timer, and a second call must not push the
    // body down again or start another landing check.
    if (hasJumped) {
        return;
    }
    hasJumped = true;
    if (Rigidbody* body = rb.get()) {
        // Must come before the push, since forces do not move a kinematic body. VelocityChange
        // leaves mass out, so heavy and light zombies drop alike.
        body->setIsKinematic(false);
        body->AddForce({0.0f, -jumpForce, 0.0f}, ForceMode::VelocityChange);
    }
    StartCoroutine(CheckLanding());
}

Routine ZombieAI_WithAnim::CheckLanding() {
    // Looks once a frame until the ray meets the ground, and then lets Update start the chase.
    while (!IsGrounded()) {
        co_await NextFrame{};
    }
    if (ObjectHealth* own = health.get()) {
        own->isOnRoof = false;
    }
}

bool ZombieAI_WithAnim::IsGrounded() const {
    RaycastHit hit;
    return Physics::Raycast(transform()->position(), {0.0f, -1.0f, 0.0f}, hit, kGroundRayLength,
                            static_cast<std::uint32_t>(groundLayer));
}

void ZombieAI_WithAnim::FPSDeathEffect(Transform* player) {
    // Find gives nullptr when there is neither a level controller nor a player. Begin's answer can
    // be ignored: a sequence that is already running simply goes on.
    if (PlayerDeathSequence* sequence = PlayerDeathSequence::Find(player)) {
        sequence->Begin(player);
    }
}

void ZombieAI_WithAnim::SetAnimatorBool(const char* name, bool value) {
    // A zombie without an animator still walks and attacks; it just shows no change of pose.
    if (Animator* animation = animator.get()) {
        animation->SetBool(name, value);
    }
}
