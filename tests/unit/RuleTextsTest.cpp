// The texts that teach the checkpoint's rules, read as the player reads them: the thresholds they
// name must be where the rules change zone. The verdict panel's hint follows the readings the
// level shows; the first shift's briefing and the second's legend teach the meter.
#include "RuntimeFixture.h"
#include "game/checkpoint/VerdictHint.h"
#include "game/level/CheckpointRules.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using CheckpointRules::Zone;

// The figures of a hint in the order it gives them, with the unit each carries.
struct Figure {
    double value;
    std::string unit;
};

std::vector<Figure> FiguresIn(const std::string& hint) {
    // "45–69 %" names two percentages: the unit after a range belongs to both ends.
    static const std::regex figure(R"((\d+(?:\.\d+)?)(?:–(\d+(?:\.\d+)?))? (%|°F))");
    std::vector<Figure> figures;
    for (std::sregex_iterator it(hint.begin(), hint.end(), figure), end; it != end; ++it) {
        const std::smatch& m = *it;
        figures.push_back({std::stod(m[1]), m[3]});
        if (m[2].matched) {
            figures.push_back({std::stod(m[2]), m[3]});
        }
    }
    return figures;
}

std::vector<double> ValuesIn(const std::vector<Figure>& figures, const std::string& unit) {
    std::vector<double> values;
    for (const Figure& f : figures) {
        if (f.unit == unit) {
            values.push_back(f.value);
        }
    }
    return values;
}

// "green below A %  ·  yellow A–B %  ·  red C % and more": the meter turns yellow at A, is
// still yellow at B and red at C, just past it.
void ExpectInfectionBandsOfTheRules(const std::vector<double>& percents) {
    ASSERT_EQ(percents.size(), 4u) << "below, from, to and from again";
    const int yellowFrom = static_cast<int>(percents[0]);
    const int yellowTo = static_cast<int>(percents[2]);
    const int redFrom = static_cast<int>(percents[3]);
    EXPECT_EQ(percents[1], percents[0]) << "yellow starts where green ends";
    EXPECT_EQ(CheckpointRules::ForInfection(yellowFrom - 1), Zone::Safe);
    EXPECT_EQ(CheckpointRules::ForInfection(yellowFrom), Zone::Quarantine);
    EXPECT_EQ(CheckpointRules::ForInfection(yellowTo), Zone::Quarantine);
    EXPECT_EQ(redFrom, yellowTo + 1) << "no percentage falls between the bands";
    EXPECT_EQ(CheckpointRules::ForInfection(redFrom), Zone::Elimination);
}

// "normal below A °F  ·  Quarantine from A °F  ·  Elimination from B °F", read to the tenth of
// a degree the read-out shows.
void ExpectFeverBandsOfTheRules(const std::vector<double>& degrees) {
    ASSERT_EQ(degrees.size(), 3u) << "below, Quarantine from, Elimination from";
    const auto f = [](double value) { return static_cast<float>(value); };
    EXPECT_EQ(degrees[1], degrees[0]) << "a fever starts where normal ends";
    EXPECT_EQ(CheckpointRules::ForTemperature(f(degrees[0] - 0.1)), Zone::Safe);
    EXPECT_EQ(CheckpointRules::ForTemperature(f(degrees[0])), Zone::Quarantine);
    EXPECT_EQ(CheckpointRules::ForTemperature(f(degrees[2] - 0.1)), Zone::Quarantine);
    EXPECT_EQ(CheckpointRules::ForTemperature(f(degrees[2])), Zone::Elimination);
}

void ExpectHintOfTheRules(const std::string& hint, ShiftReport::Shown shown) {
    SCOPED_TRACE(hint);
    const std::vector<Figure> figures = FiguresIn(hint);
    const std::vector<double> percents = ValuesIn(figures, "%");
    const std::vector<double> degrees = ValuesIn(figures, "°F");
    if (shown.infection) {
        ExpectInfectionBandsOfTheRules(percents);
        // The read-out beside the meter names the fever's zone; the hint says the worse wins.
        EXPECT_TRUE(degrees.empty());
        EXPECT_EQ(hint.find("worse") != std::string::npos, shown.temperature);
    } else {
        EXPECT_TRUE(percents.empty()) << "no meter in this level";
        ExpectFeverBandsOfTheRules(degrees);
    }
}

TEST(VerdictHintText, StatesTheRulesOfTheReadingsShown) {
    for (const ShiftReport::Shown shown :
         {ShiftReport::Shown{true, false}, ShiftReport::Shown{true, true},
          ShiftReport::Shown{false, true}}) {
        ExpectHintOfTheRules(VerdictHint::For(shown), shown);
    }
}

// Each level's panel, opened: the hint follows the devices that level hands the guard, so the
// thermometer level teaches the fever's bands and not the meter's.
class RuleTextsInLevel : public RuntimeFixture {
protected:
    void SetUp() override { Debug::SetEchoToConsole(false); }
};

TEST_F(RuleTextsInLevel, EachLevelsPanelStatesTheRulesOfItsDevices) {
    struct Case {
        const char* level;
        ShiftReport::Shown shown;
    };
    const Case cases[] = {
        {"Level1", {true, false}}, {"Level2", {true, false}}, {"Level3", {true, false}},
        {"Level4", {true, true}},  {"Level5", {true, false}}, {"Level6", {false, true}},
        {"Level7", {true, true}},  {"Level8", {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(OpenScene(c.level), nullptr);
        // Past the intro, when the HUD comes on with the guard's devices.
        StepSeconds(6.5);
        GameObject* panel = scene->FindByPath("LevelHud/Canvas/Checkpoint/VerdictPanel");
        GameObject* hint = scene->FindByPath("LevelHud/Canvas/Checkpoint/VerdictPanel/Hint");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(hint, nullptr);
        panel->SetActive(true);
        ExpectHintOfTheRules(hint->GetComponent<Text>()->text, c.shown);
    }
}

// The figures of these texts, in the order they stand in the scene.
TEST_F(RuleTextsInLevel, TheBriefingAndTheLegendTeachTheMetersBands) {
    struct Case {
        const char* level;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"Level1", {"TutorialCanvas/Briefing/Log/Content/Text"}},
        {"Level2",
         {"TutorialCanvas/RedGreenYellowPnl/Row1/Range",
          "TutorialCanvas/RedGreenYellowPnl/Row2/Range",
          "TutorialCanvas/RedGreenYellowPnl/Row3/Range"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(OpenScene(c.level), nullptr);
        std::string read;
        for (const char* path : c.texts) {
            GameObject* object = scene->FindByPath(path);
            ASSERT_NE(object, nullptr) << path;
            read += object->GetComponent<Text>()->text + "\n";
        }
        SCOPED_TRACE(read);
        ExpectInfectionBandsOfTheRules(ValuesIn(FiguresIn(read), "%"));
    }
}

} // namespace
