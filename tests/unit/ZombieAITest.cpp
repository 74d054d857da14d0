// Zombies on small scenes built in code: whom they choose, when they follow and strike, the roof
// drop, their death, and the player's death sequence that an emptied health bar starts.
#include "FlushCountingStore.h"
#include "RuntimeFixture.h"
#include "game/combat/GunScript.h"
#include "game/combat/ObjectHealth.h"
#include "game/combat/WeaponKitMovement.h"
#include "game/level/GameManager.h"
#include "game/player/FirstPersonLook.h"
#include "game/player/FirstPersonMovement.h"
#include "game/zombies/PlayerDeathSequence.h"
#include "game/zombies/ZombieAI_NoNavmesh.h"
#include "platform/animation/Animator.h"
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

// A layer index; the roof test shifts it into the bit mask that the zombie's groundLayer takes.
constexpr int kGroundLayer = 6;
const glm::vec3 kEyes{0.0f, 1.65f, 0.0f};

// The same rotation up to the rounding of a normalisation.
bool SameRotation(glm::quat a, glm::quat b) {
    // The absolute value is needed because q and -q describe the same rotation and have a dot
    // product of -1.
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

// The log serves as the counter for blows and saves. Build clears the capture, so a count covers
// the time since the latest Build.
std::size_t LinesContaining(const std::string& fragment) {
    std::size_t count = 0;
    for (const LogEntry& entry : Debug::Captured()) {
        count += entry.text.find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

// "Level2" of a four-scene build: the level controller with the player's health bar, the fade
// and the level-complete panel, and the guard at the origin (tagged "Player", with the weapon
// kit's movement) whose camera carries the look. Zombies are added by each test.
class Horde : public RuntimeFixture {
protected:
    void SetUp() override {
        Debug::ClearCapture();
        // Set before the level is built, so that whatever the level saves lands in the counting
        // store and not in the real preferences.
        PlayerPrefs::Use(&store);
        Build();
    }
    // The store dies with the fixture, so the preferences must let go of it first.
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    void Build(int buildIndex = 2) {
        Debug::ClearCapture();
        Time::setTimeScale(1.0f);
        runtime.SetBuildList({"MainMenu", "Level1", "Level2", "Level3"});
        NewScene("Level2", buildIndex);
        level = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
        level->LevelName = "Level5";
        level->playerHealth = scene->CreateGameObject("PlayerHealth")->AddComponent<Image>();
        level->fadeImage = scene->CreateGameObject("Fade")->AddComponent<Image>();
        level->fadeImage->color = {0.1f, 0.0f, 0.0f, 0.0f};
        level->LevelComplete = scene->CreateGameObject("LevelComplete");
        level->LevelComplete->SetActive(false);
        guard = Player("Guard", {0, 0, 0});
        GameObject* view = scene->CreateGameObject("Camera", guard);
        view->setTag("MainCamera");
        view->transform()->setLocalPosition(kEyes);
        view->AddComponent<Camera>();
        look = view->AddComponent<FirstPersonLook>();
        look->character = guard;
        camera = view->transform();
        walk = guard->gameObject()->AddComponent<FirstPersonMovement>();
        gun = scene->CreateGameObject("Gun", view->transform())->AddComponent<GunScript>();
    }

    // With withKit false the player lacks the component that the death sequence switches off, and
    // so remains a target after the bar is empty.
    Transform* Player(const char* name, glm::vec3 at, bool withKit = true) {
        GameObject* object = scene->CreateGameObject(name);
        object->setTag("Player");
        object->transform()->setPosition(at);
        if (withKit) {
            object->AddComponent<WeaponKitMovement>();
        }
        return object->transform();
    }

    // A floating zombie (no gravity) with a collider, a zombie health of 100 and the behaviour.
    ZombieAI_WithAnim* Zombie(const char* name, glm::vec3 at, bool gravity = false) {
        GameObject* object = scene->CreateGameObject(name);
        object->transform()->setPosition(at);
        object->AddComponent<BoxCollider>()->setSize({1, 2, 1});
        auto* body = object->AddComponent<Rigidbody>();
        body->setUseGravity(gravity);
        body->setFreezeRotation(true);
        auto* health = object->AddComponent<ObjectHealth>();
        health->materialType = MaterialType::Zombie;
        health->isZombie = true;
        return object->AddComponent<ZombieAI_WithAnim>();
    }

    float Fill() const { return level->playerHealth->fillAmount; }
    std::size_t Blows() const { return LinesContaining("Zombie hit player: "); }
    // The sequence is a component on the level controller's object, so counting components there
    // shows whether a second one was started.
    std::size_t Sequences() const {
        return level->gameObject()->GetComponents<PlayerDeathSequence>().size();
    }

    FlushCountingStore store;
    GameManager* level = nullptr;
    Transform* guard = nullptr;
    Transform* camera = nullptr;
    FirstPersonLook* look = nullptr;
    FirstPersonMovement* walk = nullptr;
    GunScript* gun = nullptr;
};

TEST_F(Horde, BothRangesIncludeTheirLimit) {
    struct Case {
        float distance;
        bool follows;
        bool attacks;
    };
    const Case cases[] = {
        {25.0f, true, false},   // at the detection range: followed
        {25.01f, false, false}, // beyond it: left alone
        {2.0f, false, true},    // at the attack range: attacked
        {2.01f, true, false},   // just outside it: followed
    };
    for (const Case& c : cases) {
        Build();
        guard->setPosition({0, 0, c.distance});
        ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
        StepFrames(1);
        EXPECT_EQ(zombie->isAttacking, c.attacks) << c.distance;
        EXPECT_EQ(zombie->targetPlayer.get(), guard) << c.distance;
        StepSeconds(0.2);
        const float advanced = zombie->transform()->position().z;
        if (c.follows) {
            EXPECT_GT(advanced, 0.0f) << c.distance;
        } else {
            EXPECT_FLOAT_EQ(advanced, 0.0f) << c.distance;
        }
    }
}

TEST_F(Horde, AFollowingZombieAdvancesItsSpeedTimesTheFixedStepEachFrame) {
    guard->setPosition({0, 0, 20});
    ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
    // At 30 frames a second every frame has a physics step to carry its move: 30 x 2 x 0.02
    // in one second, where a pace by frame time would cover 2.
    for (int frame = 0; frame < 31; ++frame) {
        runtime.Step(1.0 / 30.0);
    }
    // 30 x 2 x 0.02 = 1.2. The tolerance is one step's move of 0.04 plus rounding, as the first or
    // last frame may or may not add its own.
    EXPECT_NEAR(zombie->transform()->position().z, 30 * 2.0f * 0.02f, 0.04f + 1e-3f);
}

TEST_F(Horde, ABlowLandsHalfwayThroughTheAttackDelayAndTheCycleRepeats) {
    guard->setPosition({0, 0, 1.5f});
    Zombie("Zombie", {0, 0, 0});
    StepFrames(1);
    StepSeconds(0.7);
    EXPECT_EQ(Blows(), 0u);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    StepSeconds(0.1);
    EXPECT_EQ(Blows(), 1u);
    EXPECT_TRUE(Debug::CaptureContains("Zombie hit player: Guard"));
    EXPECT_NEAR(Fill(), 1.0f - 0.009f, 1e-6f);
    // The next cycle starts after the remaining 1.5 s and lands 0.75 s into it: at 3 s.
    StepSeconds(2.1);
    EXPECT_EQ(Blows(), 1u);
    StepSeconds(0.15);
    EXPECT_EQ(Blows(), 2u);
}

TEST_F(Horde, ABlowThatLandsRumblesThePadOnce) {
    guard->setPosition({0, 0, 1.5f});
    Zombie("Zombie", {0, 0, 0});
    InputState& input = runtime.Get<InputState>();
    std::size_t rumbles = 0;
    // Rumbles are asked for during a frame and taken before the next, as the window does.
    for (int frame = 0; frame < 51; ++frame) { // 0.85 s: the blow lands at 0.75 s
        StepFrames(1);
        rumbles += input.TakeRumbles().size();
    }
    EXPECT_EQ(Blows(), 1u);
    EXPECT_EQ(rumbles, 1u);
}

TEST_F(Horde, APlayerWhoStepsAwayBeforeTheBlowTakesNothingFromThatCycle) {
    guard->setPosition({0, 0, 1.5f});
    ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
    StepFrames(1);
    ASSERT_TRUE(zombie->isAttacking);
    StepSeconds(0.6);
    guard->setPosition({0, 0, 10});
    StepSeconds(0.5);
    EXPECT_EQ(Blows(), 0u);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(zombie->isAttacking) << "the cycle runs on without a second one";
}

TEST_F(Horde, TheNearestUsablePlayerIsChosenAndTheFirstListedWinsATie) {
    struct Case {
        const char* label;
        bool nearActive;
        bool nearKit;   // has the weapon kit's movement
        bool nearKitOn; // and it is switched on
        bool nearFirst; // listed before the far one
        float nearAt;   // x of the near player; the far one stands at -10 or, for a tie, -nearAt
        const char* wanted;
    };
    const Case cases[] = {
        {"nearest", true, true, true, false, 5.0f, "Near"},
        {"inactive nearest", false, true, true, true, 5.0f, "Far"},
        {"kit switched off", true, true, false, true, 5.0f, "Far"},
        {"no kit at all", true, false, false, false, 5.0f, "Near"},
        {"tie, near listed first", true, true, true, true, 10.0f, "Near"},
        {"tie, far listed first", true, true, true, false, 10.0f, "Far"},
    };
    for (const Case& c : cases) {
        Build();
        Transform* nearOne = Player("Near", {c.nearAt, 0, 0}, c.nearKit);
        Transform* farOne = Player("Far", {-10, 0, 0});
        if (c.nearKit && !c.nearKitOn) {
            nearOne->GetComponent<WeaponKitMovement>()->setEnabled(false);
        }
        nearOne->gameObject()->SetActive(c.nearActive);
        ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
        zombie->players = c.nearFirst ? std::vector<Ref<Transform>>{nearOne, farOne, nullptr}
                                      : std::vector<Ref<Transform>>{farOne, nullptr, nearOne};
        StepFrames(1);
        ASSERT_NE(zombie->targetPlayer.get(), nullptr) << c.label;
        EXPECT_EQ(zombie->targetPlayer->gameObject()->name(), c.wanted) << c.label;
    }
}

TEST_F(Horde, ZombiesFindTheTaggedPlayersAndStayIdleWithoutOne) {
    ZombieAI_WithAnim* hunter = Zombie("Hunter", {0, 0, 8});
    StepFrames(1);
    ASSERT_EQ(hunter->players.size(), 1u);
    EXPECT_EQ(hunter->players[0].get(), guard);

    guard->gameObject()->SetActive(false);
    ZombieAI_WithAnim* idle = Zombie("Idle", {0, 0, -8});
    StepSeconds(0.5);
    EXPECT_TRUE(idle->players.empty());
    EXPECT_EQ(idle->targetPlayer.get(), nullptr);
    EXPECT_FLOAT_EQ(idle->transform()->position().z, -8.0f);
    EXPECT_EQ(hunter->targetPlayer.get(), nullptr) << "an inactive guard is no target";
}

TEST_F(Horde, TheHundredAndTwelfthBlowEmptiesTheBarAndStartsTheDeathSequence) {
    guard->setPosition({0, 0, 1});
    ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
    zombie->attackDelay = 0.1f; // a short cycle; the damage per blow is what counts
    for (int frame = 0; Blows() < 111 && frame < 20000; ++frame) {
        StepFrames(1);
    }
    ASSERT_EQ(Blows(), 111u);
    EXPECT_GT(Fill(), 0.0f);
    EXPECT_EQ(Sequences(), 0u);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    for (int frame = 0; Blows() < 112 && frame < 100; ++frame) {
        StepFrames(1);
    }
    ASSERT_EQ(Blows(), 112u);
    EXPECT_EQ(Fill(), 0.0f) << "the bar stops at empty";
    EXPECT_EQ(Sequences(), 1u);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(level->showCrosshair);
    EXPECT_FALSE(guard->GetComponent<WeaponKitMovement>()->enabled());
    // A dead guard is no target any more: the zombie strikes no further.
    StepSeconds(1.0);
    EXPECT_EQ(Blows(), 112u);
}

TEST_F(Horde, BlowsOnAnEmptyBarStartNoSecondSequence) {
    // A guard without the kit's movement stays a target, so blows keep landing at 0.
    Transform* unkitted = Player("Unkitted", {0, 0, 0}, false);
    guard->gameObject()->SetActive(false);
    level->playerHealth->fillAmount = 0.0135f; // one blow short and a half
    for (float x : {-1.0f, 1.0f}) {
        ZombieAI_WithAnim* zombie = Zombie(x < 0 ? "Left" : "Right", {x, 0, 0});
        zombie->players = {unkitted};
        zombie->attackDelay = 0.2f;
    }
    // The camera of the inactive guard is not the main one; give the new guard its own.
    GameObject* view = scene->CreateGameObject("Camera2", unkitted);
    view->setTag("MainCamera");
    view->AddComponent<Camera>();
    StepSeconds(8.0);
    EXPECT_GT(Blows(), 10u) << "blows kept landing on the empty bar";
    EXPECT_EQ(Sequences(), 1u);
    EXPECT_EQ(LinesContaining("✅ Next scene saved: 3"), 1u);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_TRUE(
        SameRotation(view->transform()->localRotation(), Rotation::AngleAxis(70.0f, {1, 0, 0})));
}

TEST_F(Horde, TheSequenceOutlivesTheZombieThatStartedIt) {
    guard->setPosition({0, 0, 1});
    level->playerHealth->fillAmount = 0.005f;
    ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
    StepSeconds(0.8);
    ASSERT_EQ(Blows(), 1u);
    ASSERT_EQ(Time::timeScale(), 0.5f);
    zombie->gameObject()->SetActive(false); // as its health does 0.2 s after a killing hit
    StepSeconds(5.0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), 3);
}

TEST_F(Horde, TheViewSinksAndTiltsOverTwoRealSecondsAndStaysDown) {
    guard->setPosition({0, 0, 1});
    level->playerHealth->fillAmount = 0.005f;
    Zombie("Zombie", {0, 0, 0});
    StepSeconds(0.8);
    ASSERT_EQ(Sequences(), 1u);
    EXPECT_FALSE(look->enabled()) << "the look would set the pitch back every frame";
    EXPECT_FALSE(walk->enabled()) << "a dead guard walks no more";
    EXPECT_FALSE(gun->enabled()) << "nor fires";

    StepSeconds(1.0);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    const float pitchHalfway = camera->localEulerAngles().x;
    EXPECT_GT(pitchHalfway, 20.0f);
    EXPECT_LT(pitchHalfway, 50.0f);
    EXPECT_FALSE(level->LevelComplete->activeSelf());

    StepSeconds(1.1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    const glm::quat down = Rotation::AngleAxis(70.0f, {1, 0, 0});
    const glm::vec3 sunk = kEyes + glm::vec3(0.0f, -0.5f, 0.3f);
    EXPECT_TRUE(SameRotation(camera->localRotation(), down));
    EXPECT_EQ(camera->localPosition(), sunk);
    EXPECT_NEAR(camera->forward().y, -std::sin(glm::radians(70.0f)), 1e-5f);

    // The fade: alpha climbs from 0 on scaled time, its colour kept.
    StepSeconds(0.5);
    const glm::vec4 fading = level->fadeImage->color;
    EXPECT_GT(fading.a, 0.3f);
    EXPECT_LT(fading.a, 0.7f);
    EXPECT_FLOAT_EQ(fading.r, 0.1f);
    EXPECT_FALSE(level->LevelComplete->activeSelf());

    StepSeconds(2.0);
    EXPECT_TRUE(level->LevelComplete->activeSelf());
    EXPECT_LT(level->fadeImage->color.a, 1.0f);
    EXPECT_GT(level->fadeImage->color.a, 0.9f);
    EXPECT_TRUE(SameRotation(camera->localRotation(), down));
    EXPECT_EQ(camera->localPosition(), sunk);
}

TEST_F(Horde, TheSequenceSavesTheNextLevelUnlessThisIsTheLastScene) {
    struct Case {
        int buildIndex;
        bool saves;
    };
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        store.saves = 0;
        Build(c.buildIndex);
        guard->setPosition({0, 0, 1});
        level->playerHealth->fillAmount = 0.005f;
        Zombie("Zombie", {0, 0, 0});
        StepSeconds(6.0);
        EXPECT_TRUE(level->LevelComplete->activeSelf()) << c.buildIndex;
        if (c.saves) {
            EXPECT_EQ(PlayerPrefs::GetInt("ProgressSaved", -1), 3);
            EXPECT_EQ(store.saves, 1);
            EXPECT_EQ(LinesContaining("✅ Next scene saved: 3"), 1u);
        } else {
            EXPECT_EQ(LinesContaining("⚠️ No next scene found. End of build list!"), 1u);
            EXPECT_EQ(store.saves, 0);
        }
    }
}

TEST_F(Horde, AZombieKilledJustBeforeItsBlowStillLandsIt) {
    struct Case {
        double killedAt; // seconds into the cycle
        std::size_t blows;
    };
    // The blow comes 0.75 s in; the body goes 0.2 s after the killing hit.
    for (const Case c : {Case{0.6, 1}, Case{0.5, 0}}) {
        Build();
        guard->setPosition({0, 0, 1});
        ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
        StepFrames(1);
        StepSeconds(c.killedAt);
        zombie->GetComponent<ObjectHealth>()->TakeDamage(100);
        StepFrames(1);
        EXPECT_TRUE(zombie->isDead);
        EXPECT_FALSE(zombie->GetComponent<BoxCollider>()->enabled());
        EXPECT_TRUE(zombie->GetComponent<Rigidbody>()->isKinematic());
        StepSeconds(0.5);
        EXPECT_FALSE(zombie->gameObject()->activeSelf());
        EXPECT_EQ(Blows(), c.blows) << c.killedAt;
    }
}

// What the animator is told: walking while the zombie follows and not once the guard is out of
// range, attacking for the length of a cycle, and the death.
TEST_F(Horde, TheAnimatorWalksAttacksAndDiesWithTheZombie) {
    struct Step {
        const char* what;
        float guardAhead; // the guard's distance ahead of the zombie, set at the step's start
        double seconds;
        bool walking;
        bool attacking;
    };
    // The attack cycle starts with the third step and lasts 2.25 s; the guard leaves it 0.2 s in.
    const Step steps[] = {
        {"following", 10.0f, 0.2, true, false},
        {"beyond the detection range", 30.0f, 0.2, false, false},
        {"in the attack cycle", 1.5f, 0.2, false, true},
        {"the cycle runs on without the guard", 30.0f, 1.9, false, true},
        {"after the cycle", 30.0f, 0.3, false, false},
    };
    ZombieAI_WithAnim* zombie = Zombie("Zombie", {0, 0, 0});
    auto* animator = zombie->gameObject()->AddComponent<Animator>();
    animator->setController(Assets::Load<AnimatorController>("Zombie"));
    for (const Step& step : steps) {
        guard->setPosition(zombie->transform()->position() + glm::vec3(0, 0, step.guardAhead));
        StepSeconds(step.seconds);
        EXPECT_EQ(animator->GetBool("isWalking"), step.walking) << step.what;
        EXPECT_EQ(animator->GetBool("isAttacking"), step.attacking) << step.what;
    }
    EXPECT_NE(animator->currentStateName(), "Die");
    zombie->GetComponent<ObjectHealth>()->TakeDamage(100);
    StepFrames(2);
    EXPECT_EQ(animator->currentStateName(), "Die");
}

TEST_F(Horde, AZombieWithoutHealthIsDeadOnItsFirstFrame) {
    GameObject* object = scene->CreateGameObject("Zombie");
    object->AddComponent<BoxCollider>()->setSize({1, 2, 1});
    object->AddComponent<Rigidbody>()->setUseGravity(false);
    auto* animator = object->AddComponent<Animator>();
    animator->setController(Assets::Load<AnimatorController>("Zombie"));
    auto* zombie = object->AddComponent<ZombieAI_WithAnim>();
    guard->setPosition({0, 0, 10});
    StepFrames(1);
    EXPECT_TRUE(zombie->isDead);
    EXPECT_FALSE(object->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(object->GetComponent<Rigidbody>()->isKinematic());
    StepSeconds(0.5);
    EXPECT_EQ(animator->currentStateName(), "Die");
    EXPECT_FALSE(animator->GetBool("isWalking"));
    EXPECT_EQ(object->transform()->position(), glm::vec3(0, 0, 0)) << "it never follows";
}

TEST_F(Horde, ARoofZombieWaitsForTheGroundBeforeItMoves) {
    GameObject* ground = scene->CreateGameObject("Ground");
    ground->setLayer(kGroundLayer);
    ground->AddComponent<BoxCollider>()->setSize({40, 1, 40});
    guard->setPosition({0, 0.5f, 10});
    ZombieAI_WithAnim* zombie = Zombie("Roof", {0, 4, 0}, true);
    zombie->groundLayer = 1 << kGroundLayer;
    ObjectHealth* health = zombie->GetComponent<ObjectHealth>();
    health->isOnRoof = true;
    StepFrames(1);
    EXPECT_TRUE(zombie->GetComponent<Rigidbody>()->isKinematic());
    StepSeconds(0.9);
    EXPECT_FALSE(zombie->hasJumped);
    EXPECT_EQ(zombie->transform()->position(), glm::vec3(0, 4, 0)) << "held on the roof";
    StepSeconds(0.2);
    EXPECT_TRUE(zombie->hasJumped);
    EXPECT_FALSE(zombie->GetComponent<Rigidbody>()->isKinematic());
    int frames = 0;
    while (health->isOnRoof && frames++ < 300) {
        EXPECT_NEAR(zombie->transform()->position().z, 0.0f, 1e-4f) << "no following in the air";
        StepFrames(1);
    }
    ASSERT_FALSE(health->isOnRoof);
    EXPECT_LT(zombie->transform()->position().y, 2.0f);
    StepSeconds(0.5);
    EXPECT_GT(zombie->transform()->position().z, 0.3f) << "it follows once down";
}

} // namespace
