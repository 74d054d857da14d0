#include "game/checkpoint/TemperatureReadout.h"

#include "game/level/CheckpointRules.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"

namespace {
constexpr const char* kNoReading = "— °F";
} // namespace

REFLECT_BEGIN(TemperatureReadout, Behaviour) {
    t.Field("thermometer", &TemperatureReadout::thermometer);
    t.Field("value", &TemperatureReadout::value);
    t.Field("word", &TemperatureReadout::word);
    t.Method("Clear", &TemperatureReadout::Clear);
}

std::string_view TemperatureReadout::WordFor(float fahrenheit) {
    const CheckpointRules::Zone zone = CheckpointRules::ForTemperature(fahrenheit);
    // No fever is "normal", not "safe": the marks may still call for another zone.
    return zone == CheckpointRules::Zone::Safe ? "NORMAL" : CheckpointRules::BandWord(zone);
}

void TemperatureReadout::Awake() {
    Clear();
}

void TemperatureReadout::Clear() {
    if (value) {
        value->text = kNoReading;
    }
    if (word) {
        word->text.clear();
    }
}

void TemperatureReadout::Inspect(CharacterAI* person) {
    inspected_ = person;
    Clear();
}

void TemperatureReadout::LateUpdate() {
    if (!inspected_ || !thermometer || !thermometer->isActiveAndEnabled() ||
        !thermometer->lastRenderer) {
        return;
    }
    const CharacterAI* read =
        thermometer->lastRenderer->gameObject()->GetComponentInParent<CharacterAI>();
    // Only the person being inspected: a beam that strays onto someone in the queue reads
    // nothing here.
    if (read == nullptr || read != inspected_.get()) {
        return;
    }
    if (value) {
        value->text = FormatFloat(read->Temp) + " °F";
    }
    if (word) {
        word->text = std::string(WordFor(read->Temp));
    }
}
