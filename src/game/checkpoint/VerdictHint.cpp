#include "game/checkpoint/VerdictHint.h"

#include "game/level/CheckpointRules.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

namespace {

// The panel's hint is one line: the parts are kept short enough to fit it.
constexpr const char* kSeparator = "  ·  ";

std::string Percent(int value) {
    return std::to_string(value) + " %";
}

std::string Degrees(float value) {
    return FormatFloat(value) + " °F";
}

std::string InfectionBands() {
    using namespace CheckpointRules;
    return std::string(BandColourName(Zone::Safe)) + " below " + Percent(kQuarantineInfection) +
           kSeparator + std::string(BandColourName(Zone::Quarantine)) + " " +
           std::to_string(kQuarantineInfection) + "–" + Percent(kEliminationInfection - 1) +
           kSeparator + std::string(BandColourName(Zone::Elimination)) + " " +
           Percent(kEliminationInfection) + " and more";
}

std::string FeverBands() {
    using namespace CheckpointRules;
    return "normal below " + Degrees(kQuarantineFever) + kSeparator +
           std::string(ZoneName(Zone::Quarantine)) + " from " + Degrees(kQuarantineFever) +
           kSeparator + std::string(ZoneName(Zone::Elimination)) + " from " +
           Degrees(kEliminationFever);
}

} // namespace

REFLECT_BEGIN(VerdictHint, Behaviour) {}

std::string VerdictHint::For(ShiftReport::Shown shown) {
    if (!shown.infection) {
        return FeverBands();
    }
    // The read-out names the zone a fever calls for, so beside the meter the fever needs no
    // figures of its own, only how the two combine.
    return shown.temperature ? InfectionBands() + kSeparator + "a worse fever wins"
                             : InfectionBands();
}

void VerdictHint::OnEnable() {
    if (auto* text = gameObject()->GetComponent<Text>()) {
        text->text = For(ShiftReport::ShownInThisLevel());
    }
}
