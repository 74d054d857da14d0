// The damage model on small scenes built in code: the weapon x material table through the shot's
// damage ray, deaths and what follows them, the roof jump, and the projectile's impact effects.
#include "RuntimeFixture.h"
#include "game/combat/BulletScript.h"
#include "game/combat/ObjectHealth.h"
#include "game/combat/ShotDamage.h"
#include "game/combat/WeaponDamageTable.h"
#include "game/level/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/Objects.h"
#include "platform/data/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Kills() divides the score by this and the balance test adds it once per kill, so both follow the
// reward the level pays for a death.
constexpr int kKillReward = 50;

// Counts log entries, not occurrences: an entry that holds the fragment twice counts once. Build()
// clears the capture, so the count covers the current scene only.
std::size_t LinesContaining(const std::string& fragment) {
    std::size_t count = 0;
    for (const LogEntry& entry : Debug::Captured()) {
        count += entry.text.find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A shooting level: the level controller, the scene's damage table, and the bullet spawn point
// at the origin looking along +z. Targets stand 3 units ahead.
class Range : public RuntimeFixture {
protected:
    void SetUp() override { Build(); }

    // Also called inside tests that loop over cases, so that each case starts with a zero score,
    // an empty log and targets of its own. The level, table and spawn pointers are replaced here,
    // so nothing kept from the scene before may be used afterwards. The frame stepped at the end
    // is what fills the damage table; without it every hit would fall back to 10.
    void Build() {
        Debug::ClearCapture();
        Time::setTimeScale(1.0f);
        NewScene("Level4");
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = "Level4"; // kills never complete it, so nothing else follows a kill
        table = scene->CreateGameObject("DamageTable")->AddComponent<WeaponDamageTable>();
        spawn = scene->CreateGameObject("BulletSpawn")->transform();
        spawn->gameObject()->setTag("BulletSpawn");
        StepFrames(1);
    }

    // A box of 1 x 2 x 1 with a health and, as its last child, an inactive explosion.
    ObjectHealth* Target(const char* name, MaterialType material, glm::vec3 at = {0, 0, 3},
                         std::int32_t maxHealth = 100) {
        GameObject* object = scene->CreateGameObject(name);
        object->transform()->setPosition(at);
        // With the default position the near face is at z = 3 - 0.5 = 2.5, and the box spans y
        // from -1 to 1, so a ray along +z from the origin meets it in the middle.
        object->AddComponent<BoxCollider>()->setSize({1, 2, 1});
        // Created before anything else is parented to the target, so it is child 0. Tests rely on
        // this: an impact effect then shows up as child 1 and a child count of 2.
        GameObject* explosion = scene->CreateGameObject("Explosion", object->transform());
        explosion->SetActive(false);
        auto* health = object->AddComponent<ObjectHealth>();
        // Set after the component is added but before its first frame. Current health is taken
        // from maxHealth when that frame runs, so a caller has to step a frame between Target()
        // and the first shot.
        health->maxHealth = maxHealth;
        health->materialType = material;
        health->isZombie = material == MaterialType::Zombie;
        return health;
    }

    AudioSource* Sound(const char* name) {
        auto* source = scene->CreateGameObject(name)->AddComponent<AudioSource>();
        source->setClip(
            AudioClip::FromSamples(std::vector<float>(48000, 0.1f), 1, AudioClip::kOutputRate));
        return source;
    }

    // Casts the damage ray only; no projectile is created. It returns the health that was hit, or
    // null when the ray meets nothing or something without a health. A null table is allowed, and
    // the warning it causes carries the name given here.
    ObjectHealth* Shoot(WeaponType weapon, const WeaponDamageTable* with) {
        return shot.Fire(*spawn, with, weapon, "Pistol");
    }
    ObjectHealth* Shoot(WeaponType weapon = WeaponType::Semi) { return Shoot(weapon, table); }

    // Derived from the score: 100 points read as 2 kills. The integer division would hide a
    // partial reward, so the exact amount is checked against the balance in
    // APropsDeathIsReportedLikeAZombies.
    int Kills() const { return level->CurrentLevelScore / kKillReward; }

    GameManager* level = nullptr;
    WeaponDamageTable* table = nullptr;
    Transform* spawn = nullptr;
    // Not renewed by Build(). It remembers that it has warned about a missing table, which is why
    // a second weapon in a test needs a ShotDamage of its own.
    ShotDamage shot;
};

TEST_F(Range, EachWeaponAndMaterialTakesItsNumberOfHitsToKillAHundred) {
    using W = WeaponType;
    using M = MaterialType;
    struct Case {
        W weapon;
        M material;
        // The damage that arrives, fallback included. hitsToKill is 100 divided by this and
        // rounded up: at 8 a hit, 12 hits take 96 and leave 4, so the 13th kills.
        int perHit;
        int hitsToKill;
    };
    // Walls and zombies have no entry: every weapon deals them 10.
    const Case cases[] = {
        {W::Semi, M::Wood, 5, 20},    {W::Semi, M::Metal, 5, 20},   {W::Semi, M::Barrel, 8, 13},
        {W::Semi, M::Skin, 10, 10},   {W::Semi, M::Stone, 10, 10},  {W::Semi, M::Wall, 10, 10},
        {W::Semi, M::Zombie, 10, 10}, {W::Auto, M::Wood, 3, 34},    {W::Auto, M::Metal, 3, 34},
        {W::Auto, M::Barrel, 4, 25},  {W::Auto, M::Skin, 6, 17},    {W::Auto, M::Stone, 4, 25},
        {W::Auto, M::Wall, 10, 10},   {W::Auto, M::Zombie, 10, 10}, {W::Laser, M::Wood, 99, 2},
        {W::Laser, M::Metal, 99, 2},  {W::Laser, M::Barrel, 33, 4}, {W::Laser, M::Skin, 99, 2},
        {W::Laser, M::Stone, 33, 4},  {W::Laser, M::Wall, 10, 10},  {W::Laser, M::Zombie, 10, 10},
    };
    for (const Case& c : cases) {
        const std::string label = "weapon " + std::to_string(static_cast<int>(c.weapon)) +
                                  ", material " + std::to_string(static_cast<int>(c.material));
        Build();
        ObjectHealth* target = Target("Target", c.material);
        StepFrames(1);
        ASSERT_EQ(target->currentHealth, 100) << label;
        for (int hit = 1; hit < c.hitsToKill; ++hit) {
            ASSERT_EQ(Shoot(c.weapon), target) << label << ", hit " << hit;
        }
        // Checks the state one hit short of death. For Semi on Barrel that is 100 - 12 x 8 = 4;
        // the next shot brings it to -4, because health is not clamped at zero.
        EXPECT_EQ(target->currentHealth, 100 - (c.hitsToKill - 1) * c.perHit) << label;
        EXPECT_GT(target->currentHealth, 0) << label;
        EXPECT_EQ(Kills(), 0) << label << ": alive one hit before";
        Shoot(c.weapon);
        // 10 x 10 leaves exactly 0, and that is a death too.
        EXPECT_EQ(target->currentHealth, 100 - c.hitsToKill * c.perHit) << label;
        EXPECT_EQ(Kills(), 1) << label;
        // The same text is logged whatever the material, and exactly once for each death.
        EXPECT_EQ(LinesContaining("💀 Zombie killed!"), 1u) << label;
    }
}

TEST_F(Range, TheTableHasOnlyItsEntriesAndIsEmptyBeforeItsFirstFrame) {
    EXPECT_EQ(table->GetDamage(WeaponType::Laser, MaterialType::Wood), 99);
    EXPECT_EQ(table->GetDamage(WeaponType::Auto, MaterialType::Barrel), 4);
    // Zero is how the table says it has no entry, both for a missing material and for a missing
    // weapon row. It does not mean harmless: the shot turns it into the fallback of 10.
    EXPECT_EQ(table->GetDamage(WeaponType::Semi, MaterialType::Wall), 0);
    EXPECT_EQ(table->GetDamage(WeaponType::Laser, MaterialType::Zombie), 0);
    EXPECT_EQ(table->GetDamage(static_cast<WeaponType>(7), MaterialType::Wood), 0) << "no row";

    ObjectHealth* crate = Target("Crate", MaterialType::Wood);
    StepFrames(1);
    // A table created in the running frame has not filled itself yet: the fallback applies.
    auto* fresh = scene->CreateGameObject("LateTable")->AddComponent<WeaponDamageTable>();
    EXPECT_TRUE(fresh->damageTable.empty());
    Shoot(WeaponType::Semi, fresh);
    EXPECT_EQ(crate->currentHealth, 90);
    // The frame lets the new table fill itself. The first shot took the fallback of 10 (100 to
    // 90); this one finds the Semi entry for Wood and takes 5 (90 to 85).
    StepFrames(1);
    Shoot(WeaponType::Semi, fresh);
    EXPECT_EQ(crate->currentHealth, 85) << "filled once its first frame came";
    EXPECT_EQ(LinesContaining("damageTable"), 0u) << "an empty table is no fault";
}

TEST_F(Range, AWeaponWithoutItsTableDealsTenAndWarnsOnce) {
    ObjectHealth* crate = Target("Crate", MaterialType::Wood);
    ObjectHealth* body = Target("Body", MaterialType::Skin, {0, 0, 6});
    StepFrames(1);
    // Three shots from the same ShotDamage, so the single warning counted below shows that it is
    // not repeated with every hit.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Shoot(WeaponType::Laser, nullptr), crate);
    }
    EXPECT_EQ(crate->currentHealth, 70) << "10 a hit, not the Laser's 99";
    EXPECT_EQ(LinesContaining("Pistol has no damageTable: every hit deals 10"), 1u);
    // The last entry is the warning only because nothing logs after it: at 70 health the crate is
    // still alive, so no kill line follows.
    EXPECT_EQ(Debug::Captured().back().level, LogLevel::Warning);

    // Another weapon without a table says so for itself.
    ShotDamage other;
    // Clears the line of fire to the body at z = 6. No frame is stepped before the shot, so the
    // deactivation has to count for the ray at once.
    crate->gameObject()->SetActive(false);
    other.Fire(*spawn, nullptr, WeaponType::Semi, "Rifle");
    EXPECT_EQ(body->currentHealth, 90);
    EXPECT_EQ(LinesContaining("Rifle has no damageTable"), 1u);
}

TEST_F(Range, TheDamageRayFollowsTheSpawnPointAndSkipsIgnoreRaycastAndBareBodies) {
    ObjectHealth* left = Target("Left", MaterialType::Skin, {-3, 0, 0});
    ObjectHealth* ahead = Target("Ahead", MaterialType::Skin);
    GameObject* glass = scene->CreateGameObject("Glass");
    // The pane stands between the spawn point and the target, so the first shot can reach the
    // target only if the damage ray leaves this layer out.
    glass->setLayer(Layers::kIgnoreRaycast);
    glass->transform()->setPosition({0, 0, 1.5f});
    glass->AddComponent<BoxCollider>()->setSize({2, 2, 0.1f});
    StepFrames(1);

    EXPECT_EQ(Shoot(), ahead) << "through the Ignore Raycast layer";
    spawn->setRotation(Rotation::LookRotation({-1, 0, 0}));
    EXPECT_EQ(Shoot(), left) << "along the spawn point's forward axis";
    EXPECT_EQ(left->currentHealth, 90);
    spawn->setRotation(Rotation::LookRotation({0, 1, 0}));
    EXPECT_EQ(Shoot(), nullptr) << "nothing above";

    // A wall without health stops the ray and takes nothing.
    spawn->setRotation(Rotation::LookRotation({0, 0, 1}));
    // Its front is at z = 1.95, ahead of the target's face at 2.5. The ray must end here and not
    // search on for a health behind it, so the target keeps the 90 left by the first shot.
    GameObject* wall = scene->CreateGameObject("Wall");
    wall->transform()->setPosition({0, 0, 2});
    wall->AddComponent<BoxCollider>()->setSize({2, 2, 0.1f});
    EXPECT_EQ(Shoot(), nullptr);
    EXPECT_EQ(ahead->currentHealth, 90);
}

// A trigger volume between the guard and a target: the zone by the stop point, the fence of the
// quarantine yard. With queries hitting triggers (the game's setting), the shot's damage ray and
// the projectile's impact ray both go through it to the body behind.
TEST_F(Range, TheDamageRayAndTheProjectilePassThroughTriggerVolumes) {
    // Without this setting queries would ignore triggers anyway, and the test would pass without
    // proving anything about the two rays.
    ASSERT_TRUE(Physics::queriesHitTriggers());
    ObjectHealth* behind = Target("Behind", MaterialType::Wood);
    GameObject* zone = scene->CreateGameObject("Zone");
    zone->transform()->setPosition({0, 0, 1.5f});
    auto* volume = zone->AddComponent<BoxCollider>();
    volume->setSize({2, 2, 0.5f});
    volume->setIsTrigger(true);
    auto* bullet = scene->CreateGameObject("Bullet")->AddComponent<BulletScript>();
    // The effect is the visible proof of what the projectile hit. It has to be set before the
    // frame below, in which the projectile casts its ray and is used up.
    bullet->woodEffect = std::make_shared<Prefab>(nlohmann::json{{"name", "Splinters"}}, "s.json");
    StepFrames(1);

    EXPECT_EQ(Shoot(), behind);
    ASSERT_EQ(behind->gameObject()->childCount(), 2) << "the projectile marked the target";
    EXPECT_EQ(behind->gameObject()->child(1)->name(), "Splinters");
    EXPECT_EQ(zone->transform()->childCount(), 0);
}

// A zombie whose rigid body sits on its root, with its collider on a child object.
TEST_F(Range, AChildColliderLeadsTheDamageToTheHealthOnItsBodysRoot) {
    GameObject* zombie = scene->CreateGameObject("Zombie");
    zombie->transform()->setPosition({0, 0, 3});
    zombie->AddComponent<Rigidbody>()->setIsKinematic(true);
    auto* health = zombie->AddComponent<ObjectHealth>();
    health->materialType = MaterialType::Zombie;
    health->isZombie = true;
    GameObject* torso = scene->CreateGameObject("Torso", zombie->transform());
    // Puts the collider at height 1 in the world, so the spawn point is raised to the same height
    // to hit it. The root itself has no collider.
    torso->transform()->setLocalPosition({0, 1, 0});
    torso->AddComponent<BoxCollider>()->setSize({1, 1, 1});
    spawn->setPosition({0, 1, 0});
    StepFrames(1);

    EXPECT_EQ(Shoot(), health);
    EXPECT_EQ(health->currentHealth, 90);

    // A health on the collider's own object is not the body's: the ray looks at the root only.
    GameObject* crate = scene->CreateGameObject("Crate");
    crate->transform()->setPosition({0, 1, 6});
    crate->AddComponent<Rigidbody>()->setIsKinematic(true);
    GameObject* lid = scene->CreateGameObject("Lid", crate->transform());
    lid->AddComponent<BoxCollider>()->setSize({1, 1, 1});
    auto* lidHealth = lid->AddComponent<ObjectHealth>();
    // Takes the zombie out of the way so that the ray reaches the lid at z = 6. The lid's collider
    // belongs to the crate's body, and the crate has no health, so the shot returns null.
    zombie->SetActive(false);
    StepFrames(1);
    EXPECT_EQ(Shoot(), nullptr);
    EXPECT_EQ(lidHealth->currentHealth, 100);
}

TEST_F(Range, ADeathShowsTheExplosionAndDeactivatesTheObjectAfterAFifthOfASecond) {
    // A maximum of 8 is exactly one Semi hit on Barrel, so a single shot brings it to 0.
    ObjectHealth* barrel = Target("Barrel", MaterialType::Barrel, {2, 0, 3}, 8);
    // Turned so that the check on the explosion's rotation means something; with both left
    // unrotated it would pass even if only the position were copied.
    barrel->transform()->setRotation(Rotation::LookRotation({1, 0, 1}));
    AudioSource* destruction = Sound("Destruction");
    barrel->destructionSound = destruction;
    GameObject* explosion = barrel->gameObject()->child(0);
    explosion->transform()->setPosition({9, 9, 9}); // wherever the scene left it
    spawn->setPosition({2, 0, 0});
    StepFrames(1);

    Shoot();
    EXPECT_EQ(barrel->currentHealth, 0);
    EXPECT_TRUE(explosion->activeInHierarchy());
    EXPECT_LT(glm::length(explosion->transform()->position() - barrel->transform()->position()),
              1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared: 1 means equal orientation, whichever sign came out.
    EXPECT_GT(
        std::abs(glm::dot(explosion->transform()->rotation(), barrel->transform()->rotation())),
        1.0f - 1e-5f);
    // The destruction sound belongs to the deactivation, not to the killing hit, so it must still
    // be silent here.
    EXPECT_FALSE(destruction->isPlaying());

    // The two steps bracket the delay of 0.2 s: still active at 0.15 s, gone at 0.22 s.
    StepSeconds(0.15);
    EXPECT_TRUE(barrel->gameObject()->activeSelf());
    StepSeconds(0.07);
    EXPECT_FALSE(barrel->gameObject()->activeSelf());
    EXPECT_FALSE(explosion->activeInHierarchy()) << "hidden with its object";
    EXPECT_TRUE(destruction->isPlaying());
    EXPECT_EQ(Kills(), 1);
}

TEST_F(Range, HitsInTheLastFifthOfASecondHurtAndSoundButNeitherKillNorRestartAnything) {
    ObjectHealth* crate = Target("Crate", MaterialType::Wood, {0, 0, 3}, 5);
    AudioSource* thud = Sound("Thud");
    crate->woodHitSound = thud;
    GameObject* explosion = crate->gameObject()->child(0);
    StepFrames(1);

    Shoot();
    ASSERT_EQ(Kills(), 1);
    EXPECT_TRUE(thud->isPlaying());
    StepSeconds(0.1);
    // Silences the first hit's sound, so that a playing source further down can only come from a
    // later hit.
    thud->Stop();
    explosion->transform()->setPosition({0, 5, 3}); // the effect flies off on its own
    Shoot();
    Shoot(WeaponType::Laser);
    // The first shot left 0. The Semi hit takes 5 and the Laser 99, so the dead crate goes on to
    // -104: damage is still counted after death.
    EXPECT_EQ(crate->currentHealth, -104);
    EXPECT_TRUE(thud->isPlaying()) << "each hit sounds";
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(LinesContaining("💀 Zombie killed!"), 1u);
    EXPECT_EQ(explosion->transform()->position(), glm::vec3(0, 5, 3)) << "not placed again";
    // Brings the time to 0.22 s after the first death but only 0.12 s after the later hits. Had
    // those restarted the delay, the crate would still be active.
    StepSeconds(0.12);
    EXPECT_FALSE(crate->gameObject()->activeSelf()) << "0.2 s after the first death";
}

TEST_F(Range, APropsDeathIsReportedLikeAZombies) {
    ObjectHealth* crate = Target("Crate", MaterialType::Wood, {0, 0, 3}, 5);
    ObjectHealth* zombie = Target("Zombie", MaterialType::Zombie, {0, 0, 6}, 10);
    ASSERT_FALSE(crate->isZombie);
    // Read first and compared as a difference, so the test does not depend on a balance stored
    // before it.
    const std::int32_t balance = PlayerPrefs::GetInt("Balance", 0);
    StepFrames(1);
    Shoot();
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Balance", 0), balance + kKillReward);
    // Deactivated by hand instead of waiting 0.2 s, so that the next shot reaches the zombie
    // behind. Its 10 health go with one fallback hit.
    crate->gameObject()->SetActive(false);
    Shoot();
    EXPECT_EQ(zombie->currentHealth, 0);
    EXPECT_EQ(Kills(), 2);
    // The running count goes on from the crate to the zombie. The fragment stops at the slash so
    // that the level's total is not fixed here.
    EXPECT_EQ(LinesContaining("💀 Zombie killed! (2/"), 1u);
}

TEST_F(Range, AHitsSoundIsTheMaterials) {
    struct Case {
        MaterialType material;
        const char* sound; // the one that plays, or nullptr
    };
    const Case cases[] = {
        {MaterialType::Wood, "wood"},        {MaterialType::Metal, "metal"},
        {MaterialType::Barrel, nullptr},     {MaterialType::Skin, "character"},
        {MaterialType::Stone, nullptr},      {MaterialType::Wall, nullptr},
        {MaterialType::Zombie, "character"},
    };
    for (const Case& c : cases) {
        Build();
        ObjectHealth* target = Target("Target", c.material);
        target->woodHitSound = Sound("wood");
        target->metalHitSound = Sound("metal");
        target->characterHitSound = Sound("character");
        StepFrames(1);
        Shoot();
        // All three sources are checked for each material, so a wrong sound playing beside the
        // right one fails too. Materials with a null name expect silence from all of them.
        for (const Ref<AudioSource>& source :
             {target->woodHitSound, target->metalHitSound, target->characterHitSound}) {
            const bool expected = c.sound != nullptr && source->name() == c.sound;
            EXPECT_EQ(source->isPlaying(), expected)
                << "material " << static_cast<int>(c.material) << ", " << source->name();
        }
    }
}

// A zombie on a roof: a kinematic body with a navigation agent, 4 units over the ground.
class RoofZombie : public Range {
protected:
    void SetUp() override {
        Range::SetUp();
        GameObject* ground = scene->CreateGameObject("Ground");
        // The box is 1 high, so its top lies at y = 0. The zombie's box is 2 high around y = 4,
        // which leaves 3 units to fall.
        ground->transform()->setPosition({0, -0.5f, 3});
        ground->AddComponent<BoxCollider>()->setSize({20, 1, 20});
        zombie = Target("RoofZombie", MaterialType::Zombie, {0, 4, 3});
        body = zombie->gameObject()->AddComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setMass(5.0f);
        agent = zombie->gameObject()->AddComponent<NavMeshAgent>();
        // The roof fields must be set before the frame at the end, because that first frame is
        // when the zombie switches its agent off.
        zombie->isOnRoof = true;
        // A bit mask of the layers that count as ground, not a layer number.
        zombie->groundLayer = static_cast<std::int32_t>(1u << Layers::kDefault);
        zombie->zombieJumpSound = Sound("Jump");
        spawn->setPosition({0, 4, 0});
        StepFrames(1);
    }

    ObjectHealth* zombie = nullptr;
    Rigidbody* body = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(RoofZombie, WaitsOnTheRoofWithItsAgentOffUntilAHitSendsItDown) {
    EXPECT_FALSE(agent->enabled());
    EXPECT_FALSE(zombie->IsGrounded());
    StepSeconds(1.0);
    EXPECT_TRUE(body->isKinematic());

    Shoot();
    EXPECT_TRUE(zombie->hasJumped);
    StepSeconds(0.25);
    EXPECT_TRUE(body->isKinematic()) << "jumpDelay is 0.3 s";
    Shoot(); // a second hit does not start a second jump
    // 0.25 + 0.067 = 0.317 s since the first hit, just past the jump delay. The step is kept short
    // so that gravity has had little time to add to the push.
    StepSeconds(0.067);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(zombie->zombieJumpSound->isPlaying());
    // 6 down at once whatever the mass, plus at most a frame or two of gravity.
    EXPECT_LT(body->velocity().y, -5.99f);
    EXPECT_GT(body->velocity().y, -6.7f);
    // The flag is cleared on landing, not when the jump starts.
    EXPECT_TRUE(zombie->isOnRoof);

    // Long enough for the whole landing: at 6 units a second or more the 3 units take at most half
    // a second, and the wait of 0.3 s before the agent returns still fits.
    StepSeconds(1.0);
    EXPECT_TRUE(zombie->IsGrounded());
    EXPECT_FALSE(zombie->isOnRoof) << "landed a while ago";
    EXPECT_TRUE(agent->enabled());
    EXPECT_EQ(zombie->currentHealth, 80);
}

TEST_F(RoofZombie, LandsWithoutAnAgentAtOnceAndWaitsForeverWithoutGround) {
    DestroyImmediate(agent);
    // An empty mask keeps IsGrounded() false even when the body lies on the ground, so the routine
    // stays in its wait.
    zombie->groundLayer = 0; // no layer counts as ground
    Shoot();
    StepSeconds(2.0);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(zombie->isOnRoof) << "still waiting for the ground";
    zombie->groundLayer = static_cast<std::int32_t>(1u << Layers::kDefault);
    // The routine looks for the ground frame by frame. Two frames are far less than 0.3 s, so the
    // flag can be cleared by now only if the wait was skipped.
    StepFrames(1);
    StepFrames(1);
    EXPECT_FALSE(zombie->isOnRoof) << "no agent: no 0.3 s wait";
}

TEST_F(RoofZombie, AKillingHitStartsTheJumpAndTheDeathAndTheDeactivationEndsTheJump) {
    // Set after the first frame, which would have overwritten it with the maximum. One fallback
    // hit of 10 now both kills and starts the jump.
    zombie->currentHealth = 10;
    Shoot();
    EXPECT_TRUE(zombie->hasJumped);
    EXPECT_EQ(Kills(), 1);
    // Lies between the two delays: the object is deactivated 0.2 s after the death, while the push
    // would come at 0.3 s. The jump is therefore cut off before it begins, and the body is still
    // kinematic.
    StepSeconds(0.25);
    EXPECT_FALSE(zombie->gameObject()->activeSelf());
    EXPECT_TRUE(body->isKinematic());
    // Woken again the routine is gone: no push, no landing, and the flags stay as they were.
    zombie->gameObject()->SetActive(true);
    StepSeconds(1.0);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(zombie->zombieJumpSound->isPlaying());
    EXPECT_TRUE(zombie->isOnRoof);
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(zombie->currentHealth, 10 - 10) << "start-up does not run again";
}

// Projectiles with an effect template per material; each effect is a prefab of its own name.
class Projectile : public Range {
protected:
    // The projectile casts its first ray in the next frame, so callers can still change its mask,
    // length or effects after this returns. It may be destroyed in that frame, so tests keep a Ref
    // to its object, which turns false once the object is gone, and not the bare pointer.
    BulletScript* Fire(glm::vec3 from, glm::vec3 direction = {0, 0, 1}) {
        GameObject* object = scene->CreateGameObject("Bullet");
        object->transform()->setPosition(from);
        object->transform()->setRotation(Rotation::LookRotation(direction));
        auto* bullet = object->AddComponent<BulletScript>();
        bullet->decalHitWall = Effect("WallDecal");
        bullet->bloodEffect = Effect("Blood");
        bullet->woodEffect = Effect("Splinters");
        bullet->BarrelEffect = Effect("BarrelBurst");
        bullet->stoneEffect = Effect("Chips");
        bullet->metalEffect = Effect("Sparks");
        return bullet;
    }

    // A prefab with nothing but a name: the spawned object is recognised by that name, and it
    // brings no collider that could stop later rays.
    static AssetRef<Prefab> Effect(const std::string& name) {
        return std::make_shared<Prefab>(nlohmann::json{{"name", name}}, name + ".json");
    }
};

TEST_F(Projectile, LeavesTheMaterialsEffectOnTheSurfaceAndIsGoneAtTheEndOfTheFrame) {
    struct Case {
        MaterialType material;
        const char* effect; // nullptr: none
    };
    const Case cases[] = {
        {MaterialType::Wood, "Splinters"},     {MaterialType::Metal, "Sparks"},
        {MaterialType::Barrel, "BarrelBurst"}, {MaterialType::Skin, "Blood"},
        {MaterialType::Stone, "Chips"},        {MaterialType::Wall, "WallDecal"},
        {MaterialType::Zombie, nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = "material " + std::to_string(static_cast<int>(c.material));
        Build();
        ObjectHealth* target = Target("Target", c.material);
        StepFrames(1);
        // Fired off the centre line but still within the face, so the position checks below tell
        // the point of impact from the target's centre.
        Ref<GameObject> bullet = Fire({0.2f, 0.3f, 0})->gameObject();
        StepFrames(1);
        EXPECT_FALSE(bullet) << label;
        GameObject* object = target->gameObject();
        // The explosion is already one child, so 2 means one effect and 1 means none.
        ASSERT_EQ(object->childCount(), c.effect != nullptr ? 2 : 1) << label;
        EXPECT_EQ(target->currentHealth, 100) << label << ": the projectile deals no damage";
        if (c.effect == nullptr) {
            continue;
        }
        GameObject* effect = object->child(1);
        EXPECT_EQ(effect->name(), c.effect) << label;
        const glm::vec3 at = effect->transform()->position();
        EXPECT_NEAR(at.x, 0.2f, 1e-4) << label;
        EXPECT_NEAR(at.y, 0.3f, 1e-4) << label;
        EXPECT_NEAR(at.z, 2.5f - 0.01f, 1e-4) << label << ": off the face, toward the shooter";
        const glm::vec3 facing = effect->transform()->forward();
        EXPECT_NEAR(facing.z, -1.0f, 1e-4) << label << ": forward along the normal";
    }
}

// Unlike the damage ray, which goes from the collider to its body's root, the projectile looks for
// a health on the collider's own object. The Skin on the root therefore yields no blood when the
// arm is hit.
TEST_F(Projectile, LooksOnlyAtTheHitCollidersOwnObject) {
    GameObject* zombie = scene->CreateGameObject("Zombie");
    zombie->transform()->setPosition({0, 0, 3});
    zombie->AddComponent<Rigidbody>()->setIsKinematic(true);
    zombie->AddComponent<ObjectHealth>()->materialType = MaterialType::Skin;
    GameObject* arm = scene->CreateGameObject("Arm", zombie->transform());
    arm->AddComponent<BoxCollider>()->setSize({1, 1, 1});
    StepFrames(1);
    // Counted before the projectile exists. An equal count afterwards shows both that it was
    // removed and that no effect was left elsewhere in the scene.
    const std::size_t objects = scene->objects().size();
    Ref<GameObject> bullet = Fire({0, 0, 0})->gameObject();
    StepFrames(1);
    EXPECT_FALSE(bullet) << "destroyed whatever it hit";
    EXPECT_EQ(arm->childCount(), 0);
    EXPECT_EQ(zombie->transform()->childCount(), 1);
    EXPECT_EQ(scene->objects().size(), objects) << "no effect anywhere";
}

TEST_F(Projectile, AMissLivesATenthOfASecondCastingFromWhereverItIs) {
    ObjectHealth* crate = Target("Crate", MaterialType::Wood, {5, 0, 3});
    StepFrames(1);
    // This local hides the fixture's ShotDamage of the same name for the rest of the test.
    BulletScript* shot = Fire({0, 0, 0});
    Ref<GameObject> bullet = shot->gameObject();
    // The checks bracket the lifetime of 0.1 s: alive at 0.08 s, gone at 0.14 s.
    StepSeconds(0.08);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(FieldCodec::GetText(*shot->GetType().FindField("hit"), *shot), "none");
    StepSeconds(0.06);
    EXPECT_FALSE(bullet) << "gone 0.1 s after it appeared";

    // One that moves into line finds its mark on the frame it does.
    bullet = Fire({0, 0, 0})->gameObject();
    StepFrames(1);
    ASSERT_TRUE(bullet);
    // The first frame's ray from x = 0 passed the crate at x = 5. The second frame casts from the
    // new position, so the ray is not fixed at the moment of firing.
    bullet->transform()->setPosition({5, 0, 0});
    StepFrames(1);
    EXPECT_FALSE(bullet);
    ASSERT_EQ(crate->gameObject()->childCount(), 2);
    EXPECT_EQ(crate->gameObject()->child(1)->name(), "Splinters");
}

TEST_F(Projectile, PassesThroughItsIgnoredLayersAndStopsAtItsLength) {
    ObjectHealth* wall = Target("Wall", MaterialType::Wall, {0, 0, 6});
    ObjectHealth* glass = Target("Glass", MaterialType::Stone, {0, 0, 3});
    glass->gameObject()->setLayer(Layers::kIgnoreRaycast);
    StepFrames(1);
    // A mask of layers to skip, the reverse of the zombie's groundLayer, which names the layers
    // that count.
    const auto skipGlass = static_cast<std::int32_t>(1u << Layers::kIgnoreRaycast);
    Fire({0, 0, 0})->ignoreLayer = skipGlass;
    StepFrames(1);
    EXPECT_EQ(glass->gameObject()->childCount(), 1);
    ASSERT_EQ(wall->gameObject()->childCount(), 2);
    EXPECT_EQ(wall->gameObject()->child(1)->name(), "WallDecal");

    // Without the mask the Ignore Raycast layer is hit like any other.
    Fire({0, 0, 0});
    StepFrames(1);
    EXPECT_EQ(glass->gameObject()->childCount(), 2);

    BulletScript* shortShot = Fire({0.3f, 0, 0});
    // Needed here as well: the glass face at 2.5 lies within the shortened range and would
    // otherwise stop the projectile.
    shortShot->ignoreLayer = skipGlass;
    shortShot->maxDistance = 5.0f;
    Ref<GameObject> stillFlying = shortShot->gameObject();
    StepFrames(1);
    EXPECT_TRUE(stillFlying) << "the wall is 5.5 away";
    EXPECT_EQ(wall->gameObject()->childCount(), 2);
}

TEST_F(Projectile, AnUnsetEffectSpawnsNothing) {
    ObjectHealth* crate = Target("Crate", MaterialType::Wood);
    StepFrames(1);
    BulletScript* bullet = Fire({0, 0, 0});
    // An unset effect still counts as a hit: the projectile is destroyed, and the target keeps
    // only its explosion child.
    bullet->woodEffect = nullptr;
    Ref<GameObject> flying = bullet->gameObject();
    StepFrames(1);
    EXPECT_FALSE(flying);
    EXPECT_EQ(crate->gameObject()->childCount(), 1);
}

TEST_F(Projectile, ThePauseHoldsTheProjectileAndTheDeactivation) {
    ObjectHealth* crate = Target("Crate", MaterialType::Wood, {0, 0, 3}, 5);
    StepFrames(1);
    // Kills the crate with one hit, so its 0.2 s countdown is already running when the pause
    // begins. The projectile fired next flies clear of the crate at x = 4, so only its lifetime
    // can end it.
    Shoot();
    Ref<GameObject> miss = Fire({4, 0, 0})->gameObject();
    StepFrames(1);
    Time::setTimeScale(0.0f);
    // Five times the crate's delay and ten times the projectile's lifetime, yet neither advances,
    // since both run on scaled time.
    StepSeconds(1.0);
    EXPECT_TRUE(miss);
    EXPECT_TRUE(crate->gameObject()->activeSelf());
    Time::setTimeScale(1.0f);
    // Enough for both once time runs again: the crate needs 0.2 s in all and the projectile 0.1 s.
    StepSeconds(0.25);
    EXPECT_FALSE(miss);
    EXPECT_FALSE(crate->gameObject()->activeSelf());
}

using DamageModelData = RuntimeFixture;

TEST_F(DamageModelData, SceneDataSetsTheFieldsAndEnumsByName) {
    NewScene("Level7");
    auto prefab = std::make_shared<Prefab>(nlohmann::json::parse(R"({
        "name": "Barrel",
        "components": [{"type": "ObjectHealth", "maxHealth": 40, "materialType": "Barrel",
                        "isZombie": true, "jumpDelay": 0.5, "groundLayer": 1}]})"),
                                           "barrel.json");
    GameObject* barrel = Instantiate(prefab, nullptr);
    ASSERT_NE(barrel, nullptr);
    auto* health = barrel->GetComponent<ObjectHealth>();
    EXPECT_EQ(health->maxHealth, 40);
    EXPECT_EQ(health->materialType, MaterialType::Barrel);
    EXPECT_TRUE(health->isZombie);
    EXPECT_FLOAT_EQ(health->jumpDelay, 0.5f);
    EXPECT_EQ(health->groundLayer, 1);

    const TypeInfo* type = TypeRegistry::Find("BulletScript");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& field : type->fields) {
        names.push_back(field.name);
    }
    // Names and order are both fixed here. Data refers to fields by these exact names, capital B
    // in BarrelEffect included, so renaming one has to be matched there.
    EXPECT_EQ(names, (std::vector<std::string>{"maxDistance", "hit", "decalHitWall", "bloodEffect",
                                               "woodEffect", "BarrelEffect", "stoneEffect",
                                               "metalEffect", "ignoreLayer"}));

    auto* table = barrel->AddComponent<WeaponDamageTable>();
    const FieldInfo* rows = table->GetType().FindField("damageTable");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(FieldCodec::GetText(*rows, *table), "empty");
    StepFrames(1);
    // rfind with position 0 can match only at the start of the text, so this is a prefix check:
    // the Semi row and the beginning of the Auto row are pinned, the rest is left open.
    EXPECT_EQ(FieldCodec::GetText(*rows, *table)
                  .rfind("Semi: Wood 5 Metal 5 Barrel 8 Skin 10 Stone 10; Auto: Wood 3", 0),
              0u);
    std::string error;
    // The table can be read as text but not set from data: even an empty object is refused.
    EXPECT_FALSE(FieldCodec::SetFromJson(*rows, *table, nlohmann::json::object(), {}, error));
}

} // namespace
