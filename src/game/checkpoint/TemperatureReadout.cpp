#include "game/checkpoint/TemperatureReadout.h"

#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"

namespace {
// Fever bands in degrees Fahrenheit.
constexpr float kQuarantineFrom = 100.4f;
constexpr float kEliminationFrom = 103.0f;
constexpr const char* kNoReading = "— °F";
} // namespace

REFLECT_BEGIN(TemperatureReadout, Behaviour) {
    t.Field("thermometer", &TemperatureReadout::thermometer);
    t.Field("value", &TemperatureReadout::value);
    t.Field("word", &TemperatureReadout::word);
    t.Method("Clear", &TemperatureReadout::Clear);
}

TemperatureReadout::Band TemperatureReadout::BandOf(float fahrenheit) {
    if (fahrenheit >= kEliminationFrom) {
        return Band::Elimination;
    }
    return fahrenheit >= kQuarantineFrom ? Band::Quarantine : Band::Normal;
}

std::string_view TemperatureReadout::WordOf(Band band) {
    switch (band) {
    case Band::Normal:
        return "NORMAL";
    case Band::Quarantine:
        return "QUARANTINE";
    case Band::Elimination:
        return "ELIMINATE";
    }
    return "";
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
        word->text = std::string(WordOf(BandOf(read->Temp)));
    }
}
