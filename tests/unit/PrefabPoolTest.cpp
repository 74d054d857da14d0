// The level's pool of shot objects: a copy taken is placed, named and parented as Instantiate
// would make it, goes back when its time is up (a projectile at the end of the frame it hits,
// a mark after its Lifetime), is taken again instead of a new object, and when every copy of a
// prefab is out the one out longest is taken back early.
#include "game/combat/PrefabPool.h"
#include "RuntimeFixture.h"
#include "game/combat/BulletScript.h"
#include "game/combat/ObjectHealth.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/data/Objects.h"
#include "platform/data/Prefab.h"
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

AssetRef<Prefab> MakePrefab(const nlohmann::json& data) {
    return std::make_shared<Prefab>(data, data.value("name", "p") + ".json");
}

// A pool with a projectile whose wood mark lasts half a second, and a crate 3 units ahead.
class ShotPool : public RuntimeFixture {
protected:
    void SetUp() override {
        Time::setTimeScale(1.0f);
        NewScene("Level4");
        mark = MakePrefab({{"name", "Splinters"},
                           {"scale", {2, 2, 2}},
                           {"components", {{{"type", "Lifetime"}, {"seconds", 0.5}}}}});
        projectile =
            MakePrefab({{"name", "GunBullet"}, {"components", {{{"type", "BulletScript"}}}}});
        pool = scene->CreateGameObject("ShotPools")->AddComponent<PrefabPool>();
        pool->fastestFire = 4.0f;
        crate = scene->CreateGameObject("Crate");
        crate->transform()->setPosition({0, 0, 3});
        crate->AddComponent<BoxCollider>()->setSize({1, 2, 1});
        crate->AddComponent<ObjectHealth>()->materialType = MaterialType::Wood;
        StepFrames(1);
        pool->Hold(projectile, BulletScript::kLifetime);
        pool->Hold(mark, -1.0f);
        StepFrames(1);
    }

    BulletScript* Fire(glm::vec3 from) {
        GameObject* shot =
            PrefabPool::Spawn(projectile, from, Rotation::LookRotation({0, 0, 1}), nullptr);
        auto* bullet = shot->GetComponent<BulletScript>();
        bullet->woodEffect = mark;
        return bullet;
    }

    AssetRef<Prefab> mark;
    AssetRef<Prefab> projectile;
    PrefabPool* pool = nullptr;
    GameObject* crate = nullptr;
};

TEST_F(ShotPool, HoldsWhatTheFireRateKeepsOutAndMakesNoObjectsPerShot) {
    // 0.1 s at 4 shots a second is one out at once, 0.5 s two; each with two spare.
    EXPECT_EQ(pool->heldCount(projectile.get()), 3);
    EXPECT_EQ(pool->heldCount(mark.get()), 4);
    const std::size_t objects = scene->objects().size();
    for (int shot = 0; shot < 10; ++shot) {
        Fire({0, 0, 0});
        StepFrames(15);
    }
    EXPECT_EQ(scene->objects().size(), objects);
}

TEST_F(ShotPool, AHitLeavesTheMaterialsMarkAndTheProjectileGoesBackThatFrame) {
    BulletScript* bullet = Fire({0.2f, 0.3f, 0});
    EXPECT_EQ(pool->outCount(projectile.get()), 1);
    StepFrames(1);
    EXPECT_FALSE(bullet->gameObject()->activeSelf()) << "back at the end of the frame it hit";
    EXPECT_EQ(pool->outCount(projectile.get()), 0);
    ASSERT_EQ(crate->transform()->childCount(), 1);
    GameObject* made = crate->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(made->name(), "Splinters");
    EXPECT_TRUE(made->activeInHierarchy());
    EXPECT_NEAR(glm::distance(made->transform()->position(), glm::vec3(0.2f, 0.3f, 2.49f)), 0.0f,
                1e-4f);
    EXPECT_EQ(made->transform()->localScale(), glm::vec3(2.0f)) << "the prefab's own scale";

    StepSeconds(0.4);
    EXPECT_TRUE(made->activeInHierarchy()) << "still there before its Lifetime";
    StepSeconds(0.15);
    EXPECT_FALSE(made->activeSelf()) << "gone after its Lifetime";
    EXPECT_EQ(crate->transform()->childCount(), 0) << "back under the pool";
}

TEST_F(ShotPool, AMissGoesBackATenthOfASecondAfterItWasFired) {
    BulletScript* bullet = Fire({5, 0, 0});
    StepSeconds(0.08);
    EXPECT_TRUE(bullet->gameObject()->activeSelf());
    StepSeconds(0.06);
    EXPECT_FALSE(bullet->gameObject()->activeSelf());
    EXPECT_EQ(crate->transform()->childCount(), 0);
}

TEST_F(ShotPool, WithEveryCopyOutTheOneOutLongestIsTakenBackForTheNewShot) {
    GameObject* first = nullptr;
    for (int shot = 0; shot < 5; ++shot) { // one more than the ring holds, within 0.5 s
        Fire({0.1f * static_cast<float>(shot), 0, 0});
        StepFrames(1);
        if (shot == 0) {
            first = crate->transform()->GetChild(0)->gameObject();
        }
    }
    EXPECT_EQ(crate->transform()->childCount(), 4);
    EXPECT_EQ(pool->outCount(mark.get()), 4);
    EXPECT_NEAR(first->transform()->position().x, 0.4f, 1e-4f) << "the first mark moved on";
}

TEST_F(ShotPool, ACopyGoneWithWhatItWasOnIsMadeAgain) {
    Fire({0, 0, 0});
    StepFrames(1);
    ASSERT_EQ(crate->transform()->childCount(), 1);
    DestroyImmediate(crate);
    GameObject* again = PrefabPool::Spawn(mark, {1, 1, 1}, Rotation::LookRotation({0, 0, 1}));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "Splinters");
    EXPECT_EQ(pool->heldCount(mark.get()), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(PrefabPool::Spawn(mark, {0, 0, 0}, {1, 0, 0, 0}), nullptr);
    }
}

TEST_F(ShotPool, WithoutThePoolObjectsAreMadeAndDestroyedAsBefore) {
    DestroyImmediate(pool->gameObject());
    ASSERT_FALSE(PrefabPool::Instance);
    GameObject* made = PrefabPool::Spawn(mark, {0, 0, 0}, {1, 0, 0, 0});
    const Ref<GameObject> watch = made;
    PrefabPool::Despawn(made, 0.1f);
    StepSeconds(0.15);
    EXPECT_FALSE(watch);
}

} // namespace
