// A bar's picture moves to the fill its rules wrote, which stays exact at once: the image draws
// the shown part in its colour and the changed stretch in the change colour, and AnimatedFill
// holds, eases and arrives; a bar off screen shows its value at once.
#include "game/hud/AnimatedFill.h"
#include "RuntimeFixture.h"
#include "game/hud/InfectionBandLabel.h"
#include "platform/core/GameObject.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

const glm::vec4 kBar{0, 1, 0, 1};
const glm::vec4 kChange{1, 1, 1, 0.85f};

// The horizontal span of the vertices of one colour, in pixels of a 100-pixel-wide bar.
struct Span {
    float from = std::numeric_limits<float>::max();
    float to = std::numeric_limits<float>::lowest();
    bool empty() const { return from > to; }
};

Span SpanOf(const DrawList& list, glm::vec4 colour) {
    Span span;
    for (const DrawVertex& v : list.vertices) {
        if (v.color == colour) {
            span.from = std::min(span.from, v.position.x);
            span.to = std::max(span.to, v.position.x);
        }
    }
    return span;
}

class BarPicture : public RuntimeFixture {
protected:
    void SetUp() override {
        NewScene("Bars");
        image = scene->CreateGameObject("Fill")->AddComponent<Image>();
        image->color = kBar;
        image->fillMethod = FillMethod::Horizontal;
        element.rect = {{0, 0}, {100, 10}};
    }
    DrawList Draw() const {
        DrawList list;
        image->AppendMesh(list, element);
        return list;
    }

    Image* image = nullptr;
    UiElement element;
};

TEST_F(BarPicture, DrawsTheShownPartInItsColourAndTheChangeBetween) {
    struct Case {
        const char* what;
        int origin;
        float written;
        float shown; // < 0: not moving
        float barFrom, barTo, changeFrom, changeTo;
    };
    const Case cases[] = {
        {"at rest", 0, 0.5f, -1, 0, 50, 0, -1},
        {"falling: the lost stretch lit", 0, 0.5f, 0.8f, 0, 50, 50, 80},
        {"rising: the gained stretch lit", 0, 0.8f, 0.5f, 0, 50, 50, 80},
        {"from the right", 1, 0.5f, 0.8f, 50, 100, 20, 50},
        {"emptied", 0, 0.0f, 0.3f, 0, -1, 0, 30},
        {"written past full", 0, 1.4f, 0.9f, 0, 90, 90, 100},
    };
    for (const Case& c : cases) {
        image->fillOrigin = c.origin;
        image->fillAmount = c.written;
        if (c.shown < 0) {
            image->StopMovingFill();
        } else {
            image->ShowMovingFill(c.shown, kChange);
        }
        const DrawList list = Draw();
        const Span bar = SpanOf(list, kBar);
        const Span change = SpanOf(list, kChange);
        if (c.barTo < c.barFrom) {
            EXPECT_TRUE(bar.empty()) << c.what;
        } else {
            EXPECT_NEAR(bar.from, c.barFrom, 1e-3f) << c.what;
            EXPECT_NEAR(bar.to, c.barTo, 1e-3f) << c.what;
        }
        if (c.changeTo < c.changeFrom) {
            EXPECT_TRUE(change.empty()) << c.what;
        } else {
            EXPECT_NEAR(change.from, c.changeFrom, 1e-3f) << c.what;
            EXPECT_NEAR(change.to, c.changeTo, 1e-3f) << c.what;
        }
        // The written value is what the image holds, whatever it draws.
        EXPECT_EQ(image->fillAmount, c.written) << c.what;
    }
}

TEST(AnimatedFillStep, ApproachesWithoutOvershootAndNeverCrawls) {
    float shown = 1.0f;
    float last = shown;
    int frames = 0;
    while (shown != 0.8f && frames < 600) {
        shown = AnimatedFill::Approach(shown, 0.8f, 1.0f / 60, 4.0f, 0.2f);
        EXPECT_LE(shown, last);
        EXPECT_GE(shown, 0.8f);
        last = shown;
        ++frames;
    }
    EXPECT_EQ(shown, 0.8f);
    // The far part goes fast, the last stretch at least at the least speed: well within 1.5 s.
    EXPECT_LT(frames, 90);
    EXPECT_EQ(AnimatedFill::Approach(0.3f, 0.3f, 1.0f / 60, 4.0f, 0.2f), 0.3f);
    EXPECT_EQ(AnimatedFill::Approach(0.0f, 0.5f, 10.0f, 4.0f, 0.2f), 0.5f); // a long frame
}

class MovingBar : public RuntimeFixture {
protected:
    void SetUp() override {
        NewScene("Bars");
        image = scene->CreateGameObject("Fill")->AddComponent<Image>();
        image->fillMethod = FillMethod::Horizontal;
        image->fillAmount = 1.0f;
        motion = scene->CreateGameObject("Motion")->AddComponent<AnimatedFill>();
        motion->image = image;
        StepFrames(1);
    }

    Image* image = nullptr;
    AnimatedFill* motion = nullptr;
};

TEST_F(MovingBar, MovesTheDrawnFillToTheWrittenOneWhichIsExactAtOnce) {
    struct Case {
        float written;
        float arrives; // the drawn fraction it ends at
    };
    // A person's health and infection as the rules write them: a mark's loss, a rise, health
    // below 0 and infection above full, drawn as empty and full.
    const Case cases[] = {{0.8f, 0.8f}, {0.8f + 0.5f, 1.0f}, {0.25f, 0.25f}, {-0.2f, 0.0f}};
    ASSERT_FALSE(image->isFillMoving());
    ASSERT_EQ(motion->shown, 1.0f);
    for (const Case& c : cases) {
        const float from = motion->shown; // the drawn fraction, 0..1
        image->fillAmount = c.written;
        StepFrames(1);
        EXPECT_EQ(image->fillAmount, c.written);
        if (from == c.arrives) {
            EXPECT_FALSE(image->isFillMoving()) << c.written;
            continue;
        }
        // The old picture holds a moment, the change lit.
        ASSERT_TRUE(image->isFillMoving()) << c.written;
        EXPECT_EQ(image->shownFill(), from);
        StepSeconds(0.2);
        EXPECT_EQ(image->shownFill(), from);
        // Then it runs to the new value, always nearer, and arrives.
        float gap = std::abs(from - c.arrives);
        for (int frame = 0; frame < 30; ++frame) {
            StepFrames(1);
            const float now = std::abs(image->shownFill() - c.arrives);
            EXPECT_LE(now, gap);
            gap = now;
        }
        EXPECT_LT(gap, std::abs(from - c.arrives));
        StepSeconds(1.5);
        EXPECT_FALSE(image->isFillMoving()) << c.written;
        EXPECT_EQ(image->shownFill(), c.written);
        EXPECT_EQ(motion->shown, c.arrives);
        EXPECT_EQ(image->fillAmount, c.written);
    }
}

TEST_F(MovingBar, FollowsAFillThatKeepsGrowing) {
    // The first level's scan meter: a little more every frame while the beam is on clothing.
    image->fillAmount = 0.0f;
    image->gameObject()->SetActive(false);
    StepFrames(1);
    image->gameObject()->SetActive(true);
    StepFrames(1);
    ASSERT_EQ(motion->shown, 0.0f);
    for (int frame = 0; frame < 120; ++frame) {
        image->fillAmount += 0.06f / 60;
        StepFrames(1);
    }
    // Two seconds of scanning: after the first hold, the picture keeps up with the meter.
    EXPECT_GT(motion->shown, image->fillAmount - 0.02f);
    EXPECT_LE(motion->shown, image->fillAmount);
    StepSeconds(0.5);
    EXPECT_FALSE(image->isFillMoving());
    EXPECT_EQ(motion->shown, image->fillAmount);
}

TEST_F(MovingBar, ABarOffScreenShowsItsValueAtOnce) {
    image->fillAmount = 0.3f;
    StepFrames(1);
    ASSERT_TRUE(image->isFillMoving());

    // Hidden and reset for the next person: shown as written when it comes back.
    image->gameObject()->SetActive(false);
    image->fillAmount = 1.0f;
    StepFrames(1);
    image->gameObject()->SetActive(true);
    StepFrames(1);
    EXPECT_FALSE(image->isFillMoving());
    EXPECT_EQ(image->shownFill(), 1.0f);
    EXPECT_EQ(motion->shown, 1.0f);
}

TEST_F(MovingBar, TheBandPatternLiesOverTheDrawnPartAsTheInfectionBarMoves) {
    auto* label = scene->CreateGameObject("Band")->AddComponent<InfectionBandLabel>();
    label->meter = image;
    Image* stripes = scene->CreateGameObject("Stripes")->AddComponent<Image>();
    stripes->fillMethod = FillMethod::Horizontal;
    label->quarantinePattern = stripes;
    image->fillAmount = 0.0f;
    StepSeconds(2.0);
    ASSERT_FALSE(image->isFillMoving());

    image->fillAmount = 0.5f; // a mark found: quarantine
    StepSeconds(0.5);
    ASSERT_TRUE(image->isFillMoving());
    EXPECT_TRUE(stripes->enabled());
    EXPECT_EQ(stripes->fillAmount, 0.5f);
    // Within a frame of the bar (the two run late in either order).
    EXPECT_NEAR(stripes->shownFill(), image->shownFill(), 0.02f);
    EXPECT_LT(stripes->shownFill(), 0.5f);

    StepSeconds(2.0);
    EXPECT_FALSE(stripes->isFillMoving());
    EXPECT_EQ(stripes->shownFill(), 0.5f);
}

} // namespace
