/*
 * Collects the shift's verdicts and turns them into the texts and colours of the level-end cards.
 * Start stores the readings of the people in the queue before play changes them. Record pairs a
 * verdict with the stored reading and appends it to entries_, from which WriteTexts rebuilds the
 * whole report each time. LateUpdate compares the level's kills, the guard's fall and the shift
 * state with the values last written, and rewrites on a difference. The members ending in Shown_
 * must therefore be refreshed by every rewrite, or the texts would be rebuilt each frame.
 */
#include "game/checkpoint/ShiftReport.h"

#include "game/checkpoint/TemperatureReadout.h"
#include "game/level/CheckpointRules.h"
#include "game/level/GameManager.h"
#include "game/zombies/PlayerDeathSequence.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace {

// The ribbon's green as the card is drawn, and the red of the alerts for a shift the zombies
// ended: the colour says at a glance that this was no win.
constexpr glm::vec4 kClearedRibbon{0.18f, 0.7f, 0.4f, 1.0f};
constexpr glm::vec4 kOverrunRibbon{0.86f, 0.22f, 0.2f, 1.0f};

// Counts the object itself and then its whole subtree. The name is matched by prefix, so a
// numbered copy such as "VirusMark (2)" counts too.
int CountMarks(const Transform& at) {
    int marks = at.gameObject()->name().starts_with("VirusMark") ? 1 : 0;
    for (int i = 0; i < at.childCount(); ++i) {
        marks += CountMarks(*at.GetChild(i));
    }
    return marks;
}

} // namespace

REFLECT_BEGIN(ShiftReport, Behaviour) {
    t.Field("queue", &ShiftReport::queue);
    t.Field("reportText", &ShiftReport::reportText);
    t.Field("failText", &ShiftReport::failText);
    t.Field("titleText", &ShiftReport::titleText);
    t.Field("starsText", &ShiftReport::starsText);
    t.Field("ribbonImage", &ShiftReport::ribbonImage);
}

// shown_ has to be set before WriteTexts, which passes it to each line of the report.
void ShiftReport::Start() {
    shown_ = ShownInThisLevel();
    if (queue) {
        for (const Ref<CharacterAI>& person : queue->characters) {
            if (person) {
                // The raw pointer serves as a lookup key and is not followed through the map
                // later.
                readings_[person.get()] = FullReading(*person);
            }
        }
    }
    WriteTexts();
}

ShiftReport* ShiftReport::InScene() {
    return SceneManager::GetActiveScene().FindObjectOfType<ShiftReport>(true);
}

// Adds up what the scanner would reach with every mark found: a start of 20 with 3 marks at 20
// each gives 80. The sum is not capped at 100.
ShiftReport::Reading ShiftReport::FullReading(const CharacterAI& person) {
    const int marks = CountMarks(*person.transform());
    return {person.StartingInfection + marks * person.InfectionUp, person.Temp};
}

// The flags are tried in order, so Safezone wins if several are set. With none set the result is
// "no zone", which matches no zone name, and the verdict counts as wrong.
std::string ShiftReport::RightZone(const CharacterAI& person) {
    using CheckpointRules::Zone;
    if (person.Safezone) {
        return std::string(CheckpointRules::ZoneName(Zone::Safe));
    }
    if (person.Quarantine) {
        return std::string(CheckpointRules::ZoneName(Zone::Quarantine));
    }
    return person.Elimination ? std::string(CheckpointRules::ZoneName(Zone::Elimination))
                              : "no zone";
}

std::string ShiftReport::Why(const Reading& reading, Shown shown) {
    std::string why;
    if (shown.infection) {
        why = "infection " + std::to_string(reading.infection) + " % (" +
              std::string(CheckpointRules::BandColourName(
                  CheckpointRules::ForInfection(reading.infection))) +
              ")";
    }
    // The comma is added only when an infection part stands before this one, so a level with just
    // a thermometer starts with the temperature.
    if (shown.temperature) {
        // Written as the thermometer's read-out writes it, so the card repeats what was seen.
        const std::string degrees = FormatFloat(reading.temperature) + " °F";
        const std::string temperature =
            CheckpointRules::ForTemperature(reading.temperature) != CheckpointRules::Zone::Safe
                ? "fever " + degrees
                : degrees + ", no fever";
        why += (why.empty() ? "" : ", ") + temperature;
    }
    return why;
}

// At least one reading is always shown, because infection falls back to true when temperature is
// false. Why therefore has something to say for each result of this method.
ShiftReport::Shown ShiftReport::ShownInThisLevel() {
    Shown shown;
    const GameManager* level = GameManager::Instance.get();
    // The search includes hidden objects, since the row is inactive until someone stands at the
    // stop point.
    const auto* readout = SceneManager::GetActiveScene().FindObjectOfType<TemperatureReadout>(true);
    shown.temperature = readout != nullptr && readout->InUse();
    // A level without a scanner judges by the thermometer alone; with neither (a bare test
    // scene) the meter's figure is the one to give.
    shown.infection = (level != nullptr && level->Scanner) || !shown.temperature;
    return shown;
}

std::string ShiftReport::Line(const Entry& entry, Shown shown) {
    std::string line = entry.name + " — you: " + entry.chosen + (entry.correct ? " ✓" : " ✗") +
                       " — " + Why(entry.reading, shown);
    if (!entry.correct) {
        line += " → " + entry.right;
    }
    return line;
}

// `chosen` is compared as text with the rule's zone name, so a different spelling would score a
// right verdict as wrong.
void ShiftReport::Record(const CharacterAI& person, const std::string& chosen) {
    const auto known = readings_.find(&person);
    // Someone who was not in the queue at Start is read now, with the values held at this moment.
    const Reading reading = known != readings_.end() ? known->second : FullReading(person);
    const std::string right = RightZone(person);
    entries_.push_back({person.gameObject()->name(), chosen, right, reading, chosen == right});
    WriteTexts();
}

// The death sequence is looked up on the level manager's own object; without a manager or that
// component the guard counts as standing.
bool ShiftReport::GuardFell() {
    const GameManager* level = GameManager::Instance.get();
    const auto* fall =
        level != nullptr ? level->gameObject()->GetComponent<PlayerDeathSequence>() : nullptr;
    return fall != nullptr && fall->hasStarted();
}

void ShiftReport::LateUpdate() {
    const GameManager* level = GameManager::Instance.get();
    // The kill count and shift state start at -1, so a level that appears after Start still gets
    // its first write.
    if (level != nullptr && (level->zombiesKilled() != killsShown_ || GuardFell() != fallShown_ ||
                             static_cast<int>(level->shift()) != shiftShown_)) {
        WriteTexts();
    }
}

int ShiftReport::Stars(const Tally& tally) {
    if (!tally.overrun) {
        return kMaxStars;
    }
    // Guards the division below, and keeps the upper bound of the clamp from falling under its
    // lower one.
    if (tally.queueSize <= 0) {
        return 0;
    }
    // Multiplying first keeps the integer division from dropping everything: 4 right of 5 gives 12
    // / 5 = 2 stars, 1 of 5 gives 3 / 5 = 0. With 5 of 5 the result is 3, which the next step cuts
    // to 2.
    const int thirds =
        kMaxStars * std::clamp(tally.judgedRight, 0, tally.queueSize) / tally.queueSize;
    return std::min(thirds, kMaxStars - 1);
}

std::string ShiftReport::StarLine(int stars) {
    std::string line;
    for (int i = 0; i < kMaxStars; ++i) {
        line += (i == 0 ? "" : " ") + std::string(i < stars ? "★" : "☆");
    }
    return line;
}

// Every state but Overrun gets the cleared heading, also while the shift is under way, so the card
// is already filled in when it comes up.
void ShiftReport::WriteCardHeading() {
    const GameManager* level = GameManager::Instance.get();
    const ShiftState shift = level != nullptr ? level->shift() : ShiftState::UnderWay;
    shiftShown_ = static_cast<int>(shift);
    const bool overrun = shift == ShiftState::Overrun;
    if (titleText) {
        titleText->text = overrun ? "SHIFT OVERRUN" : "LEVEL COMPLETE";
    }
    if (ribbonImage) {
        ribbonImage->color = overrun ? kOverrunRibbon : kClearedRibbon;
    }
    if (starsText) {
        Tally tally;
        tally.overrun = overrun;
        tally.queueSize = queue ? queue->TotalPlayersInLevel : 0;
        for (const Entry& entry : entries_) {
            tally.judgedRight += entry.correct ? 1 : 0;
        }
        starsText->text = StarLine(Stars(tally));
    }
}

void ShiftReport::WriteTexts() {
    std::string report;
    for (const Entry& entry : entries_) {
        report += (report.empty() ? "" : "\n") + Line(entry, shown_);
    }
    // The placeholder goes in before the kill line is added, as the report would no longer be
    // empty afterwards.
    if (report.empty()) {
        report = "No one was judged this shift.";
    }
    if (const GameManager* level = GameManager::Instance.get()) {
        killsShown_ = level->zombiesKilled();
        // Levels without zombies get no kill line at all.
        if (level->zombiesInLevel() > 0 || killsShown_ > 0) {
            report += "\nZombies put down: " + std::to_string(killsShown_) + " of " +
                      std::to_string(level->zombiesInLevel());
        }
    }
    fallShown_ = GuardFell();
    WriteCardHeading();
    if (fallShown_) {
        report += "\nOverrun: the zombies brought you down.";
    }
    if (reportText) {
        reportText->text = report;
    }
    // The first wrong verdict failed the shift; verdicts that land behind the card (one under
    // way when it came up) do not change what it explains.
    const auto failed =
        std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.correct; });
    // Until a verdict is wrong, failText keeps the text it had.
    if (failText && failed != entries_.end()) {
        failText->text = failed->name + " belonged in " + failed->right + ", not " +
                         failed->chosen + ": " + Why(failed->reading, shown_) + ".";
    }
}
