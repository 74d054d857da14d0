// The level-fail card's message: it explains the wrong verdict that failed the shift, whatever
// verdicts come in behind the card (one already under way when the card came up, say).
#include "RuntimeFixture.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/ShiftReport.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tom belongs in the Safe Zone, Ann in Quarantine, Vic in Elimination; none carries a mark.
class FailText : public RuntimeFixture {
protected:
    FailText() {
        Debug::SetEchoToConsole(false);
        NewScene("Level3");
        GameObject* card = scene->CreateGameObject("Message");
        message = card->AddComponent<Text>();
        report = scene->CreateGameObject("Report")->AddComponent<ShiftReport>();
        report->failText = message;
        Person("Tom").Safezone = true;
        Person("Ann").Quarantine = true;
        Person("Vic").Elimination = true;
        StepFrames(1);
    }
    CharacterAI& Person(const std::string& name) {
        auto* person = scene->CreateGameObject(name)->AddComponent<CharacterAI>();
        people.emplace_back(name, person);
        return *person;
    }
    const CharacterAI& Named(const std::string& name) const {
        for (const auto& [who, person] : people) {
            if (who == name) {
                return *person;
            }
        }
        ADD_FAILURE() << "no " << name;
        return *people.front().second;
    }

    Text* message = nullptr;
    ShiftReport* report = nullptr;
    std::vector<std::pair<std::string, CharacterAI*>> people;
};

struct FailCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> verdicts; // who, the zone chosen
    const char* message; // before the reason; empty: the card's text is never written
};

void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.name;
}

class FailTextAfter : public FailText, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailTextAfter, NamesTheWrongVerdictThatFailedTheShift) {
    const FailCase& c = GetParam();
    for (const auto& [who, chosen] : c.verdicts) {
        report->Record(Named(who), chosen);
    }
    const std::string expected =
        *c.message == '\0' ? "" : std::string(c.message) + ": infection 0 % (green).";
    EXPECT_EQ(message->text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, FailTextAfter,
    ::testing::Values(
        FailCase{"no_verdict", {}, ""},
        FailCase{"right_verdicts_only", {{"Tom", "Safe Zone"}, {"Ann", "Quarantine"}}, ""},
        FailCase{"one_wrong", {{"Tom", "Quarantine"}}, "Tom belonged in Safe Zone, not Quarantine"},
        FailCase{"right_then_wrong",
                 {{"Ann", "Quarantine"}, {"Vic", "Safe Zone"}},
                 "Vic belonged in Elimination, not Safe Zone"},
        // Not "Ann belonged in Quarantine, not Quarantine".
        FailCase{"wrong_then_right_behind_it",
                 {{"Tom", "Quarantine"}, {"Ann", "Quarantine"}},
                 "Tom belonged in Safe Zone, not Quarantine"},
        FailCase{"wrong_then_wrong_behind_it",
                 {{"Tom", "Elimination"}, {"Ann", "Safe Zone"}},
                 "Tom belonged in Safe Zone, not Elimination"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

} // namespace
