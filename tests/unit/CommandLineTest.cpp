// The executable's options: the window size a phone-shaped run or picture asks for.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The whole value has to match: a leading space, a capital X, a sign, a fraction or a third number
// refuses it. Each side runs from 1 to 16384, both included.
TEST(CommandLineSize, TakesWidthByHeightInPixelsAndRefusesAnythingElse) {
    const struct {
        const char* value;
        bool ok;
        int width, height;
    } cases[] = {
        {"915x412", true, 915, 412}, {"1998x900", true, 1998, 900},
        {"1x1", true, 1, 1},         {"16384x16384", true, 16384, 16384},
        {"915", false, 0, 0},        {"915x", false, 0, 0},
        {"x412", false, 0, 0},       {"0x412", false, 0, 0},
        {"915x-412", false, 0, 0},   {"915X412", false, 0, 0},
        {"915x412x3", false, 0, 0},  {"16385x900", false, 0, 0},
        {"915.5x412", false, 0, 0},  {" 915x412", false, 0, 0},
    };
    // Options are new for each row, so the zeros expected of a refused value mean it wrote
    // nothing. "915x" has a good width, yet the width must still be 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CommandLine options;
        std::string error;
        EXPECT_EQ(CommandLine::Parse({"--headless", "--size", c.value}, options, error), c.ok);
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.height, c.height);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    // These two parses share one options object: the width checked at the end is 0 only if the
    // failed parse left it alone too.
    CommandLine options;
    std::string error;
    EXPECT_FALSE(CommandLine::Parse({"--size"}, options, error));
    EXPECT_EQ(error, "--size needs a value");
    EXPECT_TRUE(CommandLine::Parse({"--headless"}, options, error));
    EXPECT_EQ(options.width, 0) << "no size asked: the default screen";
}

} // namespace
