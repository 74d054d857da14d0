// The screen-edge arrows toward an enemy: which arrow lights for where the enemy stands, the
// distance limit, which enemy is followed, and the sideways shake.
#include "RuntimeFixture.h"
#include "game/zombies/EnemyDirectionIndicator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The player at (10, 0, 10) facing +z (or turned by `yaw`), two enemies under one parent, and the
// four arrows, each resting 40 units up its edge.
class Arrows : public RuntimeFixture {
protected:
    void SetUp() override { Build(true); }

    void Build(bool withBottom, float yaw = 0.0f) {
        Time::setTimeScale(1.0f);
        NewScene("Level5");
        player = scene->CreateGameObject("Player")->transform();
        player->setPosition({10, 0, 10});
        player->setEulerAngles({0, yaw, 0});
        GameObject* parent = scene->CreateGameObject("Zombies");
        first = scene->CreateGameObject("First", parent->transform())->transform();
        second = scene->CreateGameObject("Second", parent->transform())->transform();
        second->setPosition({100, 0, 100});
        arrows = scene->CreateGameObject("Arrows")->AddComponent<EnemyDirectionArrows>();
        arrows->player = player;
        arrows->enemyParent = parent->transform();
        arrows->arrowRight = Arrow("Right");
        arrows->arrowLeft = Arrow("Left");
        arrows->arrowTop = Arrow("Top");
        arrows->arrowBottom = withBottom ? Arrow("Bottom") : nullptr;
    }

    Image* Arrow(const char* name) {
        GameObject* object = scene->CreateGameObject(name);
        object->AddComponent<RectTransform>()->setAnchoredPosition({0, 40});
        return object->AddComponent<Image>();
    }

    // Puts the first enemy at `offset` in the player's frame (x right, z ahead) and runs a frame;
    // the name of the one lit arrow, "none", or "several".
    std::string LitFor(glm::vec3 offset) {
        first->setPosition(player->TransformPoint(offset));
        StepFrames(1);
        std::string lit = "none";
        for (const Ref<Image>& arrow :
             {arrows->arrowRight, arrows->arrowLeft, arrows->arrowTop, arrows->arrowBottom}) {
            if (arrow && arrow->enabled()) {
                lit = lit == "none" ? arrow->gameObject()->name() : "several";
            }
        }
        return lit;
    }

    Transform* player = nullptr;
    Transform* first = nullptr;
    Transform* second = nullptr;
    EnemyDirectionArrows* arrows = nullptr;
};

TEST_F(Arrows, EachPlaceAroundThePlayerLightsItsArrow) {
    struct Case {
        glm::vec3 offset;
        const char* withBottom;
        const char* withoutBottom;
    };
    const Case cases[] = {
        {{5, 0, 1}, "Right", "Right"},
        {{-5, 0, 1}, "Left", "Left"},
        {{1, 0, 5}, "Top", "Top"},
        {{0, 0, -5}, "Bottom", "none"},  // straight behind
        {{4, 0, 4}, "Top", "Top"},       // on the diagonal: ahead, not right
        {{-4, 0, -4}, "Bottom", "none"}, // on the diagonal behind
        {{5, 2, 0}, "Top", "Top"},       // above wins over the side
        {{0, 2, -5}, "Top", "Top"},      // and over behind
        {{-5, -2, 0}, "Bottom", "Left"}, // below, or the side without a bottom arrow
        {{0, -2, 5}, "Bottom", "Top"},
        {{5, 1.5f, 0}, "Right", "Right"}, // exactly at the threshold: still level
        {{25, 0, 0}, "Right", "Right"},   // exactly at showDistance
        {{25.01f, 0, 0}, "none", "none"}, // beyond it
    };
    for (const bool withBottom : {true, false}) {
        Build(withBottom);
        for (const Case& c : cases) {
            EXPECT_EQ(LitFor(c.offset), withBottom ? c.withBottom : c.withoutBottom)
                << c.offset.x << ", " << c.offset.y << ", " << c.offset.z
                << (withBottom ? "" : " without a bottom arrow");
        }
    }
}

TEST_F(Arrows, ThePlayersFacingCounts) {
    Build(true, 90.0f);
    // Facing +x: an enemy to the world's +x is ahead, one to the world's +z on his left.
    first->setPosition({16, 0, 10});
    StepFrames(1);
    EXPECT_TRUE(arrows->arrowTop->enabled());
    first->setPosition({10, 0, 16});
    StepFrames(1);
    EXPECT_TRUE(arrows->arrowLeft->enabled());
    EXPECT_FALSE(arrows->arrowTop->enabled());
}

TEST_F(Arrows, TheFirstActiveEnemyIsFollowedEvenWhenAnotherIsNearer) {
    first->setPosition(player->TransformPoint({-20, 0, 0}));
    second->setPosition(player->TransformPoint({3, 0, 0}));
    StepFrames(1);
    EXPECT_EQ(arrows->currentEnemy(), first);
    EXPECT_TRUE(arrows->arrowLeft->enabled());
    EXPECT_FALSE(arrows->arrowRight->enabled());

    first->gameObject()->SetActive(false);
    StepFrames(1);
    EXPECT_EQ(arrows->currentEnemy(), second);
    EXPECT_TRUE(arrows->arrowRight->enabled());
    EXPECT_FALSE(arrows->arrowLeft->enabled());

    second->gameObject()->SetActive(false);
    StepFrames(1);
    EXPECT_EQ(arrows->currentEnemy(), nullptr);
    for (const Ref<Image>& arrow :
         {arrows->arrowRight, arrows->arrowLeft, arrows->arrowTop, arrows->arrowBottom}) {
        EXPECT_FALSE(arrow->enabled()) << arrow->gameObject()->name();
    }
}

TEST_F(Arrows, WithoutPlayerOrParentTheArrowsKeepTheirState) {
    EXPECT_EQ(LitFor({5, 0, 0}), "Right");
    arrows->player = nullptr;
    first->gameObject()->SetActive(false);
    StepFrames(1);
    EXPECT_TRUE(arrows->arrowRight->enabled());
}

TEST_F(Arrows, TheLitArrowShakesSidewaysOnScaledTimeAndKeepsItsHeight) {
    first->setPosition(player->TransformPoint({0, 0, 5}));
    auto* rect = arrows->arrowTop->GetComponent<RectTransform>();
    for (int frame = 0; frame < 20; ++frame) {
        StepFrames(1);
        const float expected = 5.0f * std::sin(Time::time() * 15.0f);
        EXPECT_NEAR(rect->anchoredPosition().x, expected, 1e-4f);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 40.0f);
    }
    const float held = rect->anchoredPosition().x;
    Time::setTimeScale(0.0f);
    first->setPosition(player->TransformPoint({5, 0, 0}));
    StepFrames(1);
    EXPECT_TRUE(arrows->arrowRight->enabled()) << "the choice goes on in the pause";
    StepFrames(1);
    first->setPosition(player->TransformPoint({0, 0, 5}));
    StepFrames(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, held) << "the shake is frozen";
}

} // namespace
