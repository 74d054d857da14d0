// The shift's record of verdicts for the level-end panels: who was judged, the zone the guard
// chose, the right one and why, so that a mistake is explained and not only counted.
#pragma once

#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/QueueManager.h"
#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>
#include <unordered_map>
#include <vector>

class ShiftReport : public Behaviour {
    REFLECT_COMPONENT(ShiftReport)
public:
    Ref<QueueManager> queue; // whose people are read before the scanner changes them
    Ref<Text> reportText;    // on the level-complete card, one line a verdict
    Ref<Text> failText;      // the level-fail card's message
    Ref<Text> titleText;     // the level-complete card's title: cleared or overrun
    Ref<Text> starsText;     // the level-complete card's stars
    Ref<Image> ribbonImage;  // behind the title: green for a cleared shift, red for an overrun

    static constexpr int kMaxStars = 3;
    // What a shift came to, for its stars.
    struct Tally {
        int judgedRight = 0; // verdicts given and right
        int queueSize = 0;   // people the checkpoint had to judge
        bool overrun = false;
    };
    // The stars a shift earned. A cleared shift earns all three: its work is done, and a shift
    // with a wrong verdict never clears. An overrun earns a star for each full third of the queue
    // judged right before the guard fell, and never all three: none with nobody judged. Kills are
    // paid in the balance and earn no stars.
    static int Stars(const Tally& tally);
    // "★ ★ ☆": the stars earned, then the ones missed.
    static std::string StarLine(int stars);

    // What a person would read with every mark found: the figures the right zone rests on.
    struct Reading {
        int infection = 0; // percent
        float temperature = 0.0f;
    };
    // The readings this level puts on the screen: the infection meter where the guard is handed a
    // scanner, the temperature where he has a thermometer. The report cites no other figure, so
    // every number on it is one the player could have seen.
    struct Shown {
        bool infection = true;
        bool temperature = false;
    };
    struct Entry {
        std::string name;
        std::string chosen;
        std::string right;
        Reading reading;
        bool correct = false;
    };

    void Start() override;
    // Follows the level's kill count, which the report ends with in a level with zombies, and
    // says so when the zombies brought the guard down.
    void LateUpdate() override;
    // A verdict just given: `chosen` is "Safe Zone", "Quarantine" or "Elimination".
    void Record(const CharacterAI& person, const std::string& chosen);
    const std::vector<Entry>& entries() const { return entries_; }

    // The report of the active scene, if it has one.
    static ShiftReport* InScene();
    static std::string RightZone(const CharacterAI& person);
    static Reading FullReading(const CharacterAI& person);
    // "infection 80 % (red)" where the meter shows; with a thermometer, the temperature too:
    // "..., fever 101.0 °F" or "..., 98.6 °F, no fever".
    static std::string Why(const Reading& reading, Shown shown);
    // "Greg — you: Safe Zone ✗ — infection 80 % (red) → Elimination"
    static std::string Line(const Entry& entry, Shown shown);
    // What the active level shows, once its devices are set up.
    static Shown ShownInThisLevel();

private:
    std::unordered_map<const CharacterAI*, Reading> readings_;
    Shown shown_;
    std::vector<Entry> entries_;
    int killsShown_ = -1;
    bool fallShown_ = false;
    int shiftShown_ = -1;

    void WriteTexts();
    void WriteCardHeading();
    static bool GuardFell();
};
