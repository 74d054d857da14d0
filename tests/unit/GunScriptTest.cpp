// The guard's gun on a small range built in code: when the fire method fires and when it holds,
// held fire at its rate, the muzzle flash's choice and turn, reloading from the reserve, the
// pace that counts as running, weapon switching and the HUD's counter and crosshair.
#include "game/combat/GunScript.h"
#include "RuntimeFixture.h"
#include "game/combat/ObjectHealth.h"
#include "game/combat/WeaponDamageTable.h"
#include "game/combat/WeaponHud.h"
#include "game/combat/WeaponInventory.h"
#include "game/combat/WeaponKitMovement.h"
#include "game/level/GameManager.h"
#include "platform/PlatformRuntime.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/Prefab.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The guard at the origin looking along +z with a gun whose muzzle looks the same way, and a
// crate of 1000 health 3 units ahead, so a shot's damage shows which shots hit.
class GunRange : public RuntimeFixture {
protected:
    // Some tests call this again for each case to get a fresh range, so it has to rebuild
    // everything the members point to. The table and the inventory come before the gun, because
    // Gun() uses both.
    void SetUp() override {
        Time::setTimeScale(1.0f);
        NewScene("Level4");
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = "Level4";
        table = scene->CreateGameObject("DamageTable")->AddComponent<WeaponDamageTable>();

        GameObject* player = scene->CreateGameObject("Player");
        pace = player->AddComponent<WeaponKitMovement>();
        // Player, camera, weapon and gun form one chain of parents, so turning the view turns the
        // muzzle with it.
        GameObject* eye = scene->CreateGameObject("Camera", player->transform());
        eye->setTag("MainCamera");
        eye->AddComponent<Camera>();
        view = eye->transform();
        GameObject* weapon = scene->CreateGameObject("Weapon", view);
        weapon->setTag("Weapon");
        inventory = weapon->AddComponent<WeaponInventory>();
        // The first gun made is entry 0 of the inventory, and a rifle added by a test becomes
        // entry 1.
        gun = Gun(weapon->transform(), "Pistol", FireStyle::Semi, WeaponType::Semi);

        crate = scene->CreateGameObject("Crate");
        // One unit deep and centred at 3, the crate has its near face at 2.5.
        crate->transform()->setPosition({0, 0, 3});
        crate->AddComponent<BoxCollider>()->setSize({1, 1, 1});
        health = crate->AddComponent<ObjectHealth>();
        health->maxHealth = 1000;
        health->materialType = MaterialType::Skin; // Semi 10, Auto 6
        // Lets the components start before a test uses them.
        StepFrames(1);
    }

    // Builds a gun with its tagged muzzle and adds it to the inventory. The order of calls sets
    // the order of weapon selection.
    GunScript* Gun(Transform* under, const char* name, FireStyle style, WeaponType type) {
        GameObject* object = scene->CreateGameObject(name, under);
        GameObject* muzzle = scene->CreateGameObject("BulletSpawn", object->transform());
        muzzle->setTag("BulletSpawn");
        auto* made = object->AddComponent<GunScript>();
        made->fireStyle = style;
        made->currentWeaponType = type;
        made->damageTable = table;
        made->reloadSound = Sound("ReloadSound");
        inventory->weapons.push_back(made);
        return made;
    }

    AudioSource* Sound(const char* name) {
        auto* source = scene->CreateGameObject(name)->AddComponent<AudioSource>();
        // 48000 samples last far longer than a frame, so a sound just started is still playing
        // when a test looks.
        source->setClip(
            AudioClip::FromSamples(std::vector<float>(48000, 0.1f), 1, AudioClip::kOutputRate));
        return source;
    }

    // Only queues the event: the gun sees it in the next frame stepped. A press holds until its
    // release is sent.
    void Send(InputEvent::Kind kind, KeyCode key, std::string name = {}) {
        InputEvent e{};
        e.kind = kind;
        e.key = key;
        e.name = std::move(name);
        runtime.Get<InputState>().QueueEvent(std::move(e));
    }
    void Fire1(bool down) {
        Send(down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, KeyCode::None,
             "Fire1");
    }
    void Key(KeyCode key, bool down) {
        Send(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key);
    }

    // Counts from the full 1000, so it adds up all hits since the last SetUp.
    int Damage() const { return 1000 - health->currentHealth; }

    GameManager* level = nullptr;
    WeaponDamageTable* table = nullptr;
    WeaponKitMovement* pace = nullptr;
    Transform* view = nullptr;
    WeaponInventory* inventory = nullptr;
    GunScript* gun = nullptr;
    GameObject* crate = nullptr;
    ObjectHealth* health = nullptr;
};

// Each case puts the gun into one state that could hold its fire, then calls the fire method
// directly and compares damage, bullets, cool-down and reload with what they were just before.
TEST_F(GunRange, TheFireMethodHoldsWhileItCannotFireAndReloadsOnAnEmptyMagazine) {
    enum class Hold { None, CoolDown, Reloading, Running, EmptyMagazine };
    struct Case {
        const char* what;
        Hold hold;
        bool fires;
        bool startsReload;
    };
    const Case cases[] = {
        {"ready", Hold::None, true, false},
        {"cool-down running", Hold::CoolDown, false, false},
        {"reloading", Hold::Reloading, false, false},
        {"running", Hold::Running, false, false},
        {"empty magazine", Hold::EmptyMagazine, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // Half of the magazine of 12. A full one would refuse to reload, and the reloading case
        // could not be set up.
        gun->bulletsInMagazine = 6; // room to reload
        switch (c.hold) {
        case Hold::None:
            break;
        case Hold::CoolDown:
            // A real shot starts the cool-down, so this case has already done 10 damage before the
            // measured call. That is why the checks below compare differences.
            gun->ShootMethod();
            ASSERT_GT(gun->coolDown(), 0.0f) << c.what;
            break;
        case Hold::Reloading:
            gun->Reload();
            ASSERT_TRUE(gun->isReloading()) << c.what;
            break;
        case Hold::Running:
            // Set directly and used before another frame runs, since the movement component works
            // out the pace anew as frames pass.
            pace->maxSpeed = 4.5f;
            break;
        case Hold::EmptyMagazine:
            gun->bulletsInMagazine = 0;
            break;
        }
        const int damageBefore = Damage();
        const int bulletsBefore = gun->bulletsInMagazine;
        const bool reloadingBefore = gun->isReloading();
        gun->ShootMethod();
        EXPECT_EQ(Damage() - damageBefore, c.fires ? 10 : 0) << c.what;
        EXPECT_EQ(gun->bulletsInMagazine, bulletsBefore - (c.fires ? 1 : 0)) << c.what;
        // A shot sets the cool-down to exactly 1, and no frame passes to run it down, so exact
        // equality holds. In the cool-down case the 1 comes from the earlier shot.
        EXPECT_EQ(gun->coolDown() == 1.0f, c.fires || c.hold == Hold::CoolDown) << c.what;
        // Counts only a reload begun by this call, not the one the case itself started.
        EXPECT_EQ(gun->isReloading() && !reloadingBefore, c.startsReload) << c.what;
    }
}

// The limit is exclusive: 4.0 still fires, while the 4.5 used above does not.
TEST_F(GunRange, ExactlyFourIsStillWalkingPace) {
    pace->maxSpeed = 4.0f;
    gun->ShootMethod();
    EXPECT_EQ(Damage(), 10);
}

TEST_F(GunRange, AShotRumblesThePadAndAHeldShotDoesNot) {
    InputState& input = runtime.Get<InputState>();
    gun->ShootMethod();
    // Taking the requests also empties the list, so the check after the second call sees only what
    // that call added.
    const std::span<const RumbleRequest> shot = input.TakeRumbles();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_GT(shot[0].seconds, 0.0f);
    EXPECT_GT(shot[0].highFrequency, 0.0f);
    gun->ShootMethod(); // still cooling down: no shot, no rumble
    EXPECT_TRUE(input.TakeRumbles().empty());
}

TEST_F(GunRange, AnAutoGunAtTenShotsASecondFiresAboutEveryTenthOfASecondWhileHeld) {
    GunScript* rifle = Gun(inventory->transform(), "Rifle", FireStyle::Auto, WeaponType::Auto);
    rifle->shotsPerSecond = 10.0f;
    // Far more rounds than the held second can use, so no reload interrupts the rhythm being
    // measured.
    rifle->magazineSize = 100;
    rifle->bulletsInMagazine = 100;
    inventory->Select(1);
    StepFrames(1);

    Fire1(true);
    std::vector<double> shotTimes;
    int lastBullets = rifle->bulletsInMagazine;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames(1);
        // A drop in the magazine is the sign of a shot. Comparing after every frame gives each
        // shot its time.
        if (rifle->bulletsInMagazine != lastBullets) {
            ASSERT_EQ(lastBullets - rifle->bulletsInMagazine, 1) << "one shot per frame at most";
            lastBullets = rifle->bulletsInMagazine;
            shotTimes.push_back(frame * kFrameSeconds);
        }
    }
    Fire1(false);
    // About ten shots are due, and one either way allows for where the first and last fall in the
    // window.
    ASSERT_GE(shotTimes.size(), 9u);
    ASSERT_LE(shotTimes.size(), 11u);
    for (std::size_t i = 1; i < shotTimes.size(); ++i) {
        // A shot can only fall on a frame, so a gap may miss the ideal tenth of a second by up to
        // one frame.
        EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], 0.1, kFrameSeconds + 1e-6) << "shot " << i;
    }
    // Each shot cast its own damage ray: 6 a hit on skin for an Auto gun.
    EXPECT_EQ(Damage(), 6 * static_cast<int>(shotTimes.size()));

    const int afterRelease = rifle->bulletsInMagazine;
    // The release was only queued above, so it takes effect in the first of these frames, and not
    // even that frame may fire.
    StepSeconds(0.5);
    EXPECT_EQ(rifle->bulletsInMagazine, afterRelease);
}

TEST_F(GunRange, ASemiGunFiresOncePerPressHoweverLongItIsHeld) {
    // Fast enough that the held second would bring about ten shots if holding repeated them. The
    // 10 damage shows there was one.
    gun->shotsPerSecond = 10.0f;
    Fire1(true);
    StepSeconds(1.0);
    EXPECT_EQ(Damage(), 10);
    Fire1(false);
    // The gun must see a frame with the button up, or the next press would not count as new.
    StepFrames(1);
    Fire1(true);
    StepFrames(1);
    EXPECT_EQ(Damage(), 20);
}

TEST_F(GunRange, AMeleeSwingHurtsNothingAndHoldsFireWhileItLasts) {
    // The crate's near face is now 0.1 ahead of the eye, so a swing that did damage would reach
    // it.
    crate->transform()->setPosition({0, 0, 0.6f}); // within arm's reach
    const int bullets = gun->bulletsInMagazine;
    Key(KeyCode::V, true);
    StepFrames(1);
    Key(KeyCode::V, false);
    EXPECT_TRUE(gun->isMeleeing());
    // The press falls within the swing and is let go before the swing ends, so the shot it asks
    // for is dropped and not saved for later.
    Fire1(true);
    StepSeconds(0.2);
    EXPECT_GT(gun->transform()->localPosition().z, 0.1f) << "the gun thrusts forward";
    Fire1(false);
    StepSeconds(0.35);
    EXPECT_FALSE(gun->isMeleeing());
    EXPECT_EQ(Damage(), 0) << "the swing damages no health, and no shot went off meanwhile";
    EXPECT_EQ(gun->bulletsInMagazine, bullets);
    EXPECT_NEAR(gun->transform()->localPosition().z, 0.0f, 1e-4f) << "back at rest";
    Fire1(true);
    StepFrames(1);
    EXPECT_EQ(Damage(), 10) << "fires again once the swing is over";
}

TEST_F(GunRange, EachShotDrawsAStreakToWhereItsRayMetSomethingForAMoment) {
    // The prefab carries only a name, which is how the search below finds its copies among the
    // scene's objects.
    gun->tracerPrefab =
        std::make_shared<Prefab>(nlohmann::json::parse(R"({"name": "Streak"})"), "streak.json");
    auto streaks = [&] {
        std::vector<GameObject*> found;
        for (const auto& object : scene->objects()) {
            // A destroyed object can stay in the list until the scene removes it, so those already
            // on their way out are skipped.
            if (object->name() == "Streak" && !object->IsDestroyRequested()) {
                found.push_back(object.get());
            }
        }
        return found;
    };
    Fire1(true);
    StepFrames(1);
    Fire1(false);
    const std::vector<GameObject*> shot = streaks();
    ASSERT_EQ(shot.size(), 1u);
    // The crate's near face is 2.5 in front of the muzzle at the origin.
    EXPECT_NEAR(shot[0]->transform()->localScale().z, 2.5f, 0.01f);
    // From the muzzle (which recoil has since nudged back a little).
    EXPECT_LT(glm::length(shot[0]->transform()->position() - gun->bulletSpawn->position()), 0.05f);
    StepSeconds(0.1);
    EXPECT_TRUE(streaks().empty()) << "gone after its moment";

    // With the crate off, the ray meets nothing. The wait that follows lets the first shot's
    // cool-down run out.
    crate->SetActive(false);
    StepSeconds(1.0);
    Fire1(true);
    StepFrames(1);
    ASSERT_EQ(streaks().size(), 1u);
    EXPECT_FLOAT_EQ(streaks()[0]->transform()->localScale().z, gun->tracerLength)
        << "a shot into nothing streaks to its full length";
}

TEST_F(GunRange, AGunToTheSideOfTheEyeHitsWhatTheCrosshairIsOn) {
    // The gun low and to the right, as in the hand, and toed in: the crate is dead ahead of the
    // eye, 2.5 away, with its edges 0.5 to either side.
    Transform* hand = gun->transform()->parent();
    hand->setLocalPosition({1.0f, -0.3f, 0.5f});
    // Four degrees is too little to reach the crate unaided: over the 2 units from muzzle to near
    // face the line moves in by 2 × tan 4°, about 0.14, to x = 0.86, still outside the crate's
    // edge at 0.5.
    hand->setLocalRotation(Rotation::AngleAxis(-4.0f, {0, 1, 0}));
    // The muzzle is turned towards the aim point during a frame, so it needs one after the hand
    // has moved.
    StepFrames(1);
    const glm::vec3 aim = gun->bulletSpawn->forward();
    const glm::vec3 toCrosshairPoint =
        glm::normalize(glm::vec3(0, 0, 2.5f) - gun->bulletSpawn->position());
    // A dot product above 0.99999 means the two directions differ by less than about 0.26 degrees.
    EXPECT_GT(glm::dot(aim, toCrosshairPoint), 0.99999f);
    Fire1(true);
    StepFrames(1);
    Fire1(false);
    EXPECT_EQ(Damage(), 10) << "the shot meets the crate the crosshair is on";

    // Unasked, the muzzle keeps the gun's own line and passes beside the crate.
    gun->aimAtCrosshair = false;
    // Switching the aim off does not undo the last turn, so the muzzle is set back to the gun's
    // own line by hand.
    gun->bulletSpawn->setLocalRotation(glm::quat(1, 0, 0, 0));
    StepSeconds(1.0);
    Fire1(true);
    StepFrames(1);
    Fire1(false);
    // Still the 10 from the first shot, so the second one missed.
    EXPECT_EQ(Damage(), 10);
}

TEST_F(GunRange, TheCrosshairAimLooksThroughTriggerVolumes) {
    // The gun to the side of the eye, so an aim stopped short at a trigger turns the muzzle off
    // the crate's line; a trigger volume fills the space between the eye and the crate.
    Transform* hand = gun->transform()->parent();
    hand->setLocalPosition({1.0f, -0.3f, 0.5f});
    GameObject* zone = scene->CreateGameObject("Zone");
    // One unit deep around 1.5, the volume spans 1 to 2, wholly before the crate's face at 2.5. An
    // aim that stopped at it would turn the muzzle towards a point at depth 1 and fail the check.
    zone->transform()->setPosition({0, 0, 1.5f});
    auto* volume = zone->AddComponent<BoxCollider>();
    volume->setSize({4, 4, 1.0f});
    volume->setIsTrigger(true);
    StepFrames(1);
    const glm::vec3 toCrosshairPoint =
        glm::normalize(glm::vec3(0, 0, 2.5f) - gun->bulletSpawn->position());
    EXPECT_GT(glm::dot(gun->bulletSpawn->forward(), toCrosshairPoint), 0.99999f);
}

TEST_F(GunRange, RunningKeyLiftsThePaceAboveFourOnlyWhileHeld) {
    // The walking pace is capped at 4, the fastest at which the gun still fires, so a large value
    // in the data cannot stop a walking guard from shooting.
    pace->walkSpeed = 6.0f; // never above 4 at a walk, whatever the data says
    pace->runSpeed = 7.0f;
    StepFrames(1);
    EXPECT_FLOAT_EQ(pace->maxSpeed, 4.0f);
    Key(KeyCode::LeftShift, true);
    StepFrames(1);
    EXPECT_FLOAT_EQ(pace->maxSpeed, 7.0f);
    Fire1(true);
    StepFrames(1);
    EXPECT_EQ(Damage(), 0) << "no shot while running";
    // Both releases arrive in the same frame, so the shot below comes from a fresh press at
    // walking pace and not from the one held while running.
    Fire1(false);
    Key(KeyCode::LeftShift, false);
    StepFrames(1);
    EXPECT_FLOAT_EQ(pace->maxSpeed, 4.0f);
    Fire1(true);
    StepFrames(1);
    EXPECT_EQ(Damage(), 10);
}

TEST(GunFlash, OnlyTheFirstFiveFlashesArePickedAndEachOfThemIs) {
    PlatformRuntime runtime;
    // A fixed seed makes every run draw the same numbers.
    Random::InitState(7);
    struct Case {
        int flashes;
        int choices;
    };
    for (const Case c : {Case{7, 5}, Case{5, 5}, Case{3, 3}, Case{1, 1}}) {
        std::set<int> seen;
        // With five even choices, the chance that 400 draws miss a given one is 0.8 to the power
        // 400, so a choice not seen means it is never picked.
        for (int draw = 0; draw < 400; ++draw) {
            const int picked = GunScript::PickFlash(c.flashes);
            ASSERT_GE(picked, 0);
            ASSERT_LT(picked, c.choices) << c.flashes << " flashes";
            seen.insert(picked);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.choices) << c.flashes << " flashes";
    }
    // With no flashes there is no valid index, and -1 says so.
    EXPECT_EQ(GunScript::PickFlash(0), -1);
}

TEST(GunFlash, AFlashIsAQuarterTurnAboutTheMuzzlesForwardAxis) {
    // Turned about all three axes, so a result that is only right for an unturned muzzle would
    // fail.
    const glm::quat muzzle = Rotation::FromEuler({-20.0f, 35.0f, 10.0f});
    const glm::quat flash = GunScript::FlashRotation(muzzle);
    const glm::vec3 forward = muzzle * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(flash * glm::vec3(0, 0, 1), forward), 0.0f, 1e-5f);
    // A quarter turn carries the flash's right onto the muzzle's up.
    EXPECT_NEAR(glm::distance(flash * glm::vec3(1, 0, 0), muzzle * glm::vec3(0, 1, 0)), 0.0f,
                1e-5f);
}

TEST_F(GunRange, EachShotShowsOneFlashTurnedAndParentedToTheMuzzleForAMoment) {
    std::vector<std::string> names;
    // Six flashes, one more than may be picked, so that the name check below has something to rule
    // out.
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "Flash" + std::to_string(i);
        names.push_back(name);
        gun->muzzleFlashes.push_back(
            std::make_shared<Prefab>(nlohmann::json{{"name", name}}, name + ".json"));
    }
    Transform* muzzle = gun->bulletSpawn.get();
    ASSERT_NE(muzzle, nullptr) << "the muzzle is found by its tag";
    view->setLocalRotation(Rotation::FromEuler({0.0f, 0.0f, 0.0f}));
    // Called directly with no frame after it, so recoil has not yet moved the muzzle and the flash
    // can be compared with it exactly.
    gun->ShootMethod();
    ASSERT_EQ(muzzle->childCount(), 1);
    Transform* flash = muzzle->GetChild(0);
    EXPECT_NE(flash->gameObject()->name(), "Flash6");
    EXPECT_NEAR(glm::distance(flash->position(), muzzle->position()), 0.0f, 1e-5f);
    const glm::quat expected = GunScript::FlashRotation(muzzle->rotation());
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_GT(std::abs(glm::dot(flash->rotation(), expected)), 0.99999f);
    StepSeconds(0.2);
    EXPECT_EQ(muzzle->childCount(), 0) << "the flash is gone after its moment";
}

// A reload moves the smaller of the room left and the reserve. With 7 of 12 loaded the room is 5,
// so 48 becomes 43. With none loaded and 5 in reserve, all 5 go in and the reserve ends at 0.
TEST_F(GunRange, ReloadRefillsTheMagazineFromTheReserve) {
    struct Case {
        int inMagazine;
        int reserve;
        int magazineAfter;
        int reserveAfter;
        bool reloads;
    };
    // A magazine of 12.
    const Case cases[] = {
        {7, 48, 12, 43, true},   // what was fired comes out of the reserve
        {0, 5, 5, 0, true},      // a short reserve fills what it can
        {4, 0, 4, 0, false},     // nothing to load
        {12, 48, 12, 48, false}, // already full
    };
    for (const Case& c : cases) {
        SetUp();
        gun->magazineSize = 12;
        gun->bulletsInMagazine = c.inMagazine;
        gun->reserveAmmo = c.reserve;
        // The checks fall at about half a second and 1.1 seconds, on either side of the moment the
        // bullets arrive.
        gun->reloadTime = 1.0f;
        Key(KeyCode::R, true);
        StepFrames(1);
        Key(KeyCode::R, false);
        EXPECT_EQ(gun->isReloading(), c.reloads) << c.inMagazine << "/" << c.reserve;
        EXPECT_EQ(gun->reloadSound->isPlaying(), c.reloads);
        StepSeconds(0.5);
        EXPECT_EQ(gun->bulletsInMagazine, c.inMagazine) << "not before the routine ends";
        StepSeconds(0.6);
        EXPECT_FALSE(gun->isReloading());
        EXPECT_EQ(gun->bulletsInMagazine, c.magazineAfter) << c.inMagazine << "/" << c.reserve;
        EXPECT_EQ(gun->reserveAmmo, c.reserveAfter) << c.inMagazine << "/" << c.reserve;
    }
}

TEST_F(GunRange, TheLastBulletFiredReloadsByItself) {
    gun->bulletsInMagazine = 1;
    gun->reloadTime = 0.5f;
    Fire1(true);
    StepFrames(1);
    Fire1(false);
    EXPECT_EQ(gun->bulletsInMagazine, 0);
    // The reload begins by itself in the frame after the shot, without another press of the
    // trigger.
    StepFrames(1);
    EXPECT_TRUE(gun->isReloading());
    StepSeconds(0.6);
    EXPECT_EQ(gun->bulletsInMagazine, 12);
}

TEST_F(GunRange, PuttingTheGunAwayMidReloadLeavesItReadyWithWhatItHad) {
    GunScript* rifle = Gun(inventory->transform(), "Rifle", FireStyle::Auto, WeaponType::Auto);
    StepFrames(1);
    gun->bulletsInMagazine = 3;
    gun->Reload();
    ASSERT_TRUE(gun->isReloading());
    // The second number key picks entry 1, the rifle just added.
    Key(KeyCode::Alpha2, true);
    StepFrames(1);
    Key(KeyCode::Alpha2, false);
    EXPECT_TRUE(rifle->gameObject()->activeSelf());
    EXPECT_FALSE(gun->gameObject()->activeSelf());
    EXPECT_FALSE(gun->isReloading());
    // Longer than the reload would need, to show that it was dropped and does not finish while the
    // gun is away.
    StepSeconds(2.0);
    EXPECT_EQ(gun->bulletsInMagazine, 3);
    // With two weapons, stepping on from the rifle comes back to the pistol.
    inventory->SwitchWeapon();
    EXPECT_TRUE(gun->gameObject()->activeSelf());
    // The shot proves that no leftover reload still holds the fire: 3 bullets become 2.
    gun->ShootMethod();
    EXPECT_EQ(gun->bulletsInMagazine, 2);
}

TEST_F(GunRange, RecoilKicksTheViewUpAndSettlesBack) {
    StepFrames(1);
    // The height of the view's forward direction is the sine of its upward angle, so the 0.01
    // asked for below is a little over half a degree.
    const float pitchBefore = (view->rotation() * glm::vec3(0, 0, 1)).y;
    gun->ShootMethod();
    StepFrames(1);
    const float kicked = (view->rotation() * glm::vec3(0, 0, 1)).y;
    EXPECT_GT(kicked, pitchBefore + 0.01f) << "the view looks up after a shot";
    StepSeconds(1.5);
    EXPECT_NEAR((view->rotation() * glm::vec3(0, 0, 1)).y, pitchBefore, 1e-4f);
}

TEST_F(GunRange, TheHudCountsAmmunitionAndDrawsTheCrosshairOnlyWhenAllowed) {
    auto* hud = scene->CreateGameObject("Hud")->AddComponent<WeaponHud>();
    hud->ammoText = scene->CreateGameObject("Ammo")->AddComponent<Text>();
    hud->crosshair = scene->CreateGameObject("Crosshair")->AddComponent<Image>();
    hud->reloadButton = scene->CreateGameObject("ReloadButton");
    hud->switchButton = scene->CreateGameObject("SwitchButton");
    // The HUD's parts are wired up before this frame, in which it first reads the gun and fills
    // them.
    StepFrames(1);
    EXPECT_EQ(hud->ammoText->text, "12 / 48");
    EXPECT_TRUE(hud->crosshair->enabled());
    EXPECT_EQ(hud->crosshair->color, glm::vec4(1, 1, 1, 1)) << "white off a dummy";

    // The shot line is unchanged and only the tag is new, so the change of colour must come from
    // the tag.
    crate->setTag("Dummie");
    gun->ShootMethod();
    StepFrames(1);
    EXPECT_EQ(hud->ammoText->text, "11 / 48");
    EXPECT_EQ(hud->crosshair->color, glm::vec4(1, 0, 0, 1)) << "red over a dummy";

    level->showCrosshair = false;
    StepFrames(1);
    EXPECT_FALSE(hud->crosshair->enabled());
    level->showCrosshair = true;

    // Putting the whole inventory away stands for a guard without a gun. The crosshair is hidden
    // by disabling its image, the other parts by switching their objects off, hence the two kinds
    // of check.
    inventory->gameObject()->SetActive(false);
    StepFrames(1);
    EXPECT_FALSE(hud->crosshair->enabled());
    EXPECT_FALSE(hud->reloadButton->activeSelf());
    EXPECT_FALSE(hud->switchButton->activeSelf());
    EXPECT_FALSE(hud->ammoText->gameObject()->activeSelf());
    // Hiding must not be final: the parts have to come back with the weapon.
    inventory->gameObject()->SetActive(true);
    StepFrames(1);
    EXPECT_TRUE(hud->reloadButton->activeSelf());
    EXPECT_TRUE(hud->crosshair->enabled());
}

} // namespace
