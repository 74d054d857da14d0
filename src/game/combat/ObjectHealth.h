// The health of anything the guard can shoot, zombie or prop: hits by material, the kill report,
// the explosion and the deactivation, and the jump down of a zombie hit on a roof.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectionFwd.h"
#include "platform/physics/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a hit meets: it picks the hit sound and the projectile's impact effect. Scene data
// stores the numbers, so they never change.
enum class MaterialType : std::int32_t {
    Wood = 0,
    Metal = 1,
    Barrel = 2,
    Skin = 3,
    Stone = 4,
    Wall = 5,
    Zombie = 6,
};
template <> struct EnumNames<MaterialType> {
    static std::vector<std::pair<std::string, int>> Get();
};

class ObjectHealth : public Behaviour {
    REFLECT_COMPONENT(ObjectHealth)
public:
    std::int32_t maxHealth = 100;
    std::int32_t currentHealth = 0; // may go below 0
    MaterialType materialType = MaterialType::Wood;
    Ref<AudioSource> woodHitSound;
    Ref<AudioSource> metalHitSound;
    Ref<AudioSource> characterHitSound; // Skin and Zombie
    Ref<AudioSource> destructionSound;
    bool isZombie = false;
    bool isOnRoof = false;
    float jumpForce = 6.0f;       // downward speed of the roof jump, units a second
    float jumpDelay = 0.3f;       // seconds from the hit to the jump
    std::int32_t groundLayer = 0; // layer bits the landing test stands on
    Ref<AudioSource> zombieJumpSound;
    bool hasJumped = false;

    void Start() override;

    // One hit of the weapon's damage step. Only the hit that takes the health from above 0 to 0
    // or below is a death; later hits still hurt and sound but report nothing.
    void TakeDamage(int damage);
    Routine JumpDownFromRoof();
    bool IsGrounded();
    // Called by name 0.2 s after the death.
    void DestroyObject();

private:
    void PlayHitSound();

    Ref<Rigidbody> rb;
    Ref<NavMeshAgent> agent;
    Ref<Transform> explosion; // the last child at start: the death effect
};
