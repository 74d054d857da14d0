// The menu's displays round halves to the even neighbour.
#include "game/menu/MainMenuManager.h"

#include <gtest/gtest.h>

namespace {

// Checks RoundHalfEven on ties of both signs, such as 2.5 to 2 and 3.5 to 4, and on 2.4 and 2.6,
// which go to the nearest whole number.
TEST(MainMenuRounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        float rounded;
    };
    const Case cases[] = {{2.5f, 2.0f},   {3.5f, 4.0f},   {-2.5f, -2.0f}, {0.5f, 0.0f},
                          {12.5f, 12.0f}, {13.5f, 14.0f}, {2.4f, 2.0f},   {2.6f, 3.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(MainMenuManager::RoundHalfEven(c.value), c.rounded) << c.value;
    }
}

} // namespace
