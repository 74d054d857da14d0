/*
 * Turns hits on an object into lost health, a sound by material and, once, a death. Start fills
 * the health and looks up the body, the agent and the death effect that the later steps use.
 * TakeDamage drives the rest: on the killing hit it reports to GameManager, shows the effect and
 * schedules DestroyObject by name. Separately, a hit on a roof zombie starts the JumpDownFromRoof
 * coroutine, which drops the body, waits for ground and hands movement back to the agent.
 */
#include "game/combat/ObjectHealth.h"

#include "game/level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Physics.h"

namespace {
constexpr float kDestroyDelay = 0.2f;
constexpr double kAgentWakeDelay = 0.3;
// Measured from the transform's position, so ground up to 1.2 units below it already counts as
// landed.
constexpr float kGroundRayLength = 1.2f;

void PlayIfSet(const Ref<AudioSource>& source) {
    if (source) {
        source->Play();
    }
}
} // namespace

std::vector<std::pair<std::string, int>> EnumNames<MaterialType>::Get() {
    return {{"Wood", 0},  {"Metal", 1}, {"Barrel", 2}, {"Skin", 3},
            {"Stone", 4}, {"Wall", 5},  {"Zombie", 6}};
}

REFLECT_BEGIN(ObjectHealth, Behaviour) {
    t.Field("maxHealth", &ObjectHealth::maxHealth);
    t.Field("currentHealth", &ObjectHealth::currentHealth);
    t.Field("materialType", &ObjectHealth::materialType);
    t.Field("woodHitSound", &ObjectHealth::woodHitSound);
    t.Field("metalHitSound", &ObjectHealth::metalHitSound);
    t.Field("characterHitSound", &ObjectHealth::characterHitSound);
    t.Field("destructionSound", &ObjectHealth::destructionSound);
    t.Field("isZombie", &ObjectHealth::isZombie);
    t.Field("isOnRoof", &ObjectHealth::isOnRoof);
    t.Field("jumpForce", &ObjectHealth::jumpForce);
    t.Field("jumpDelay", &ObjectHealth::jumpDelay);
    t.Field("groundLayer", &ObjectHealth::groundLayer);
    t.Field("zombieJumpSound", &ObjectHealth::zombieJumpSound);
    t.Field("hasJumped", &ObjectHealth::hasJumped);
    t.Field("rb", &ObjectHealth::rb);
    t.Field("agent", &ObjectHealth::agent);
    t.Field("explosion", &ObjectHealth::explosion);
    t.Method("TakeDamage", &ObjectHealth::TakeDamage);
    // TakeDamage passes this same string to Invoke, so the two must be renamed together.
    t.Method("DestroyObject", &ObjectHealth::DestroyObject);
}

void ObjectHealth::Start() {
    currentHealth = maxHealth;
    const int children = gameObject()->childCount();
    explosion = children > 0 ? gameObject()->child(children - 1)->transform() : nullptr;
    rb = GetComponent<Rigidbody>();
    agent = GetComponent<NavMeshAgent>();
    // A zombie on a roof must not walk off before it has jumped down and landed.
    if (isZombie && isOnRoof && agent) {
        // JumpDownFromRoof switches it on again, so the zombie stays put until a hit starts that
        // routine.
        agent->setEnabled(false);
    }
}

void ObjectHealth::TakeDamage(int damage) {
    // Taken before the subtraction to tell the killing hit from later ones: 30 health less 50
    // gives -20 and a death, while the next hit starts at -20 and returns early.
    const bool wasAlive = currentHealth > 0;
    currentHealth -= damage;
    PlayHitSound();
    if (isZombie && isOnRoof && !hasJumped) {
        StartCoroutine(JumpDownFromRoof());
    }
    if (currentHealth > 0 || !wasAlive) {
        return;
    }
    // Props count as kills too: the level controller pays for anything destroyed.
    if (GameManager* level = GameManager::Instance.get()) {
        level->OnZombieKilled();
    }
    if (gameObject()->childCount() > 0 && explosion) {
        explosion->gameObject()->SetActive(true);
        explosion->setPosition(transform()->position());
        explosion->setRotation(transform()->rotation());
    }
    Invoke("DestroyObject", kDestroyDelay);
}

void ObjectHealth::PlayHitSound() {
    switch (materialType) {
    case MaterialType::Wood:
        PlayIfSet(woodHitSound);
        break;
    case MaterialType::Metal:
        PlayIfSet(metalHitSound);
        break;
    case MaterialType::Skin:
    case MaterialType::Zombie:
        PlayIfSet(characterHitSound);
        break;
    // Silent materials are listed instead of using a default, so a compiler can warn when a new
    // MaterialType is not handled.
    case MaterialType::Barrel:
    case MaterialType::Stone:
    case MaterialType::Wall:
        break;
    }
}

Routine ObjectHealth::JumpDownFromRoof() {
    // Set before the first wait, so that further hits during jumpDelay do not start a second jump.
    hasJumped = true;
    co_await WaitForSeconds{jumpDelay};
    PlayIfSet(zombieJumpSound);
    if (Rigidbody* body = rb.get()) {
        // A kinematic body ignores forces, so this has to come before AddForce. VelocityChange
        // leaves mass out: a jumpForce of 6 adds 6 units a second downward to a light or a heavy
        // body.
        body->setIsKinematic(false);
        body->AddForce({0.0f, -jumpForce, 0.0f}, ForceMode::VelocityChange);
    }
    // A roof within the ray's reach and on a groundLayer bit would end this wait before the fall.
    co_await WaitUntil{[this] { return IsGrounded(); }};
    if (agent) {
        co_await WaitForSeconds{kAgentWakeDelay};
        // Fetched again because the agent may have gone during the wait.
        if (NavMeshAgent* navigation = agent.get()) {
            navigation->setEnabled(true);
        }
    }
    isOnRoof = false;
}

bool ObjectHealth::IsGrounded() {
    RaycastHit hit;
    return Physics::Raycast(transform()->position(), {0.0f, -1.0f, 0.0f}, hit, kGroundRayLength,
                            static_cast<std::uint32_t>(groundLayer));
}

void ObjectHealth::DestroyObject() {
    PlayIfSet(destructionSound);
    gameObject()->SetActive(false);
}
