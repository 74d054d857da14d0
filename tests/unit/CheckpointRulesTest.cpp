// The checkpoint's rules at their thresholds, and the places that show them: the meter's band
// word and pattern, the report's band and fever, the thermometer row's word.
#include "game/level/CheckpointRules.h"
#include "RuntimeFixture.h"
#include "game/checkpoint/ShiftReport.h"
#include "game/checkpoint/TemperatureReadout.h"
#include "game/hud/InfectionBandLabel.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using CheckpointRules::Zone;

// Each row goes through four users of the same threshold, so the rules, the band's word and
// colour, the meter's label and the report can't drift apart unnoticed. A band includes its lower
// bound: 44 is still green, 45 is yellow, 70 is red. The 120 row pins that a percentage above 100
// stays in the top band.
TEST(CheckpointRules, InfectionBandsStartAt45And70) {
    struct Case {
        int percent;
        Zone zone;
        std::string_view word;
        std::string_view colour;
    };
    const Case cases[] = {
        {0, Zone::Safe, "SAFE", "green"},
        {44, Zone::Safe, "SAFE", "green"},
        {45, Zone::Quarantine, "QUARANTINE", "yellow"},
        {69, Zone::Quarantine, "QUARANTINE", "yellow"},
        {70, Zone::Elimination, "ELIMINATE", "red"},
        {120, Zone::Elimination, "ELIMINATE", "red"},
    };
    // The percentage makes a round trip through a float here. 0.45 has no exact float value, so a
    // label that came back with slightly less than 45 would answer Safe and fail the row at 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(CheckpointRules::ForInfection(c.percent), c.zone);
        EXPECT_EQ(CheckpointRules::BandWord(c.zone), c.word);
        EXPECT_EQ(CheckpointRules::BandColourName(c.zone), c.colour);
        // The meter is filled with the percentage over 100, which the label reads back.
        EXPECT_EQ(InfectionBandLabel::BandOf(static_cast<float>(c.percent) / 100.0f), c.zone);
        // The report names the band by the meter's colour.
        const std::string why = ShiftReport::Why({c.percent, 98.6f}, {true, false});
        // The two flags choose which half of the reading is written: {true, false} leaves the
        // infection alone, so the row at 45 must give exactly "infection 45 % (yellow)", with
        // nothing about the temperature.
        EXPECT_EQ(why,
                  "infection " + std::to_string(c.percent) + " % (" + std::string(c.colour) + ")");
    }
}

// The rows sit a tenth of a degree either side of each threshold, and the threshold itself belongs
// to the higher band. Keep the f suffix: 100.4f and the double 100.4 are different numbers, which
// matters for a value right on the edge.
TEST(CheckpointRules, FeverBandsStartAt100Point4And103) {
    struct Case {
        float fahrenheit;
        Zone zone;
        // True for both upper bands, since the report only says whether there is a fever and
        // doesn't split Quarantine from Elimination at this point.
        bool fever; // what the report says
    };
    const Case cases[] = {
        {98.6f, Zone::Safe, false},        {100.3f, Zone::Safe, false},
        {100.4f, Zone::Quarantine, true},  {102.9f, Zone::Quarantine, true},
        {103.0f, Zone::Elimination, true}, {103.8f, Zone::Elimination, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fahrenheit);
        EXPECT_EQ(CheckpointRules::ForTemperature(c.fahrenheit), c.zone);
        const std::string why = ShiftReport::Why({0, c.fahrenheit}, {false, true});
        // The two checks are opposites, so a text that has both forms, or neither, fails. The
        // whole string is not compared, which leaves the wording between the two ends free to
        // change.
        EXPECT_EQ(why.starts_with("fever "), c.fever) << why;
        EXPECT_EQ(why.ends_with(", no fever"), !c.fever) << why;
        // The thermometer row shares the band words except for the lowest band, where it reads
        // NORMAL instead of SAFE.
        EXPECT_EQ(TemperatureReadout::WordFor(c.fahrenheit),
                  c.zone == Zone::Safe ? "NORMAL" : CheckpointRules::BandWord(c.zone));
    }
}

// The two verdicts are compared, not added up: 45 % with 100.4 is two Quarantines and stays
// Quarantine, while 44 % with 103.0 is Elimination on the temperature alone. The rows let each
// side be the worse one in turn.
TEST(CheckpointRules, MarksAndFeverTogetherTheWorseVerdictWins) {
    struct Case {
        int percent;
        float fahrenheit;
        Zone zone;
    };
    const Case cases[] = {
        {0, 98.6f, Zone::Safe},          {44, 100.3f, Zone::Safe},
        {45, 98.6f, Zone::Quarantine},   {0, 100.4f, Zone::Quarantine},
        {45, 100.4f, Zone::Quarantine},  {70, 100.4f, Zone::Elimination},
        {44, 103.0f, Zone::Elimination}, {69, 102.9f, Zone::Quarantine},
        {70, 98.6f, Zone::Elimination},  {30, 103.8f, Zone::Elimination},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " % at " + std::to_string(c.fahrenheit));
        EXPECT_EQ(CheckpointRules::ForReading(c.percent, c.fahrenheit), c.zone);
    }
    // Zone names are a separate set of words from the band words checked above: "Safe Zone"
    // against SAFE, "Elimination" against ELIMINATE. Changing one set must not change the other.
    EXPECT_EQ(CheckpointRules::ZoneName(Zone::Safe), "Safe Zone");
    EXPECT_EQ(CheckpointRules::ZoneName(Zone::Quarantine), "Quarantine");
    EXPECT_EQ(CheckpointRules::ZoneName(Zone::Elimination), "Elimination");
}

// The label beside the meter, on the frame after the scanner filled it.
class BandLabel : public RuntimeFixture {
protected:
    // The scene has to exist before the objects, which are created through it. The label's four
    // references are wired by hand, each to a component on its own object, so switching one
    // pattern cannot touch the other.
    void SetUp() override {
        NewScene("Level3");
        label = scene->CreateGameObject("Band")->AddComponent<InfectionBandLabel>();
        label->meter = scene->CreateGameObject("Meter")->AddComponent<Image>();
        label->word = scene->CreateGameObject("Word")->AddComponent<Text>();
        label->quarantinePattern = scene->CreateGameObject("Stripes")->AddComponent<Image>();
        label->eliminationPattern = scene->CreateGameObject("Hatch")->AddComponent<Image>();
    }
    // Set again by SetUp for each test. The component is made through the scene, and the fixture
    // never deletes it.
    InfectionBandLabel* label = nullptr;
};

// One label lives through all the rows in rising order, so the changes are tested as well as the
// states: from 69 to 70 the stripes must go off in the same frame as the hatch comes on.
TEST_F(BandLabel, SaysTheBandAndShowsItsPatternAtTheThresholds) {
    struct Case {
        int percent;
        const char* word;
        bool stripes;
        bool hatch;
    };
    const Case cases[] = {{44, "SAFE", false, false},
                          {45, "QUARANTINE", true, false},
                          {69, "QUARANTINE", true, false},
                          {70, "ELIMINATE", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // As the scanner writes it.
        label->meter->fillAmount = static_cast<float>(c.percent) / 100.0f;
        // Writing the fill is only an assignment to the image. The label needs a frame to pick it
        // up, so reading the word or the patterns before this step would show the previous row.
        StepFrames(1);
        EXPECT_EQ(label->word->text, c.word);
        EXPECT_EQ(label->quarantinePattern->enabled(), c.stripes);
        EXPECT_EQ(label->eliminationPattern->enabled(), c.hatch);
    }
}

} // namespace
