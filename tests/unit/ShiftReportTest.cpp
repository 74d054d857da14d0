// What the level-end cards say: the stars a shift earns for the work it got done, how the earned
// and the missed stars are drawn, and which readings the reasons for a verdict cite.
#include "game/checkpoint/ShiftReport.h"

#include <gtest/gtest.h>

namespace {

struct StarCase {
    int judgedRight;
    int queueSize;
    bool overrun;
    int stars;
};

TEST(ShiftStars, AClearedShiftEarnsThreeAndAnOverrunAThirdOfTheQueueJudgedRightAtATime) {
    const StarCase cases[] = {
        {4, 4, false, 3},                  // the queue done
        {1, 2, false, 3},                  // cleared by kills before the queue was
        {0, 0, false, 3},                  // nobody to judge
        {0, 3, true, 0},                   // overrun with nobody judged
        {0, 0, true, 0},  {1, 4, true, 0}, // a quarter is not yet a third
        {1, 3, true, 1},  {1, 2, true, 1}, {2, 3, true, 2},
        {3, 4, true, 2},  {4, 4, true, 2}, // all judged right, but the guard fell before the shift
                                           // ended
    };
    for (const StarCase& c : cases) {
        ShiftReport::Tally tally;
        tally.judgedRight = c.judgedRight;
        tally.queueSize = c.queueSize;
        tally.overrun = c.overrun;
        EXPECT_EQ(ShiftReport::Stars(tally), c.stars)
            << c.judgedRight << " of " << c.queueSize << (c.overrun ? ", overrun" : "");
    }
}

TEST(ShiftStars, TheLineDrawsTheEarnedStarsThenTheMissedOnes) {
    EXPECT_EQ(ShiftReport::StarLine(0), "☆ ☆ ☆");
    EXPECT_EQ(ShiftReport::StarLine(1), "★ ☆ ☆");
    EXPECT_EQ(ShiftReport::StarLine(2), "★ ★ ☆");
    EXPECT_EQ(ShiftReport::StarLine(3), "★ ★ ★");
}

} // namespace

// The reasons on the cards cite only the readings the level puts on the screen: a fever the
// guard had no thermometer to take is no reason he could have seen.
TEST(ShiftReasons, CiteOnlyTheReadingsTheLevelShows) {
    using Shown = ShiftReport::Shown;
    const ShiftReport::Reading greg{80, 101.2f};
    const ShiftReport::Reading omar{0, 98.6f};
    const ShiftReport::Reading clara{0, 100.4f};
    struct Case {
        ShiftReport::Reading reading;
        Shown shown;
        std::string why;
    } cases[] = {
        {greg, {true, false}, "infection 80 % (red)"},
        {greg, {true, true}, "infection 80 % (red), fever 101.2 °F"},
        {greg, {false, true}, "fever 101.2 °F"},
        {omar, {false, true}, "98.6 °F, no fever"},
        {omar, {true, true}, "infection 0 % (green), 98.6 °F, no fever"},
        {clara, {false, true}, "fever 100.4 °F"},
        // As the thermometer's read-out writes it: the shortest text, no trailing zero.
        {ShiftReport::Reading{75, 102.0f}, {true, true}, "infection 75 % (red), fever 102 °F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftReport::Why(c.reading, c.shown), c.why);
    }
}
