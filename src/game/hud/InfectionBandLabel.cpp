/*
 * Shows the infection meter's band as a coloured word and as a pattern over the bar. Each
 * LateUpdate reads the meter's fill, asks CheckpointRules for the band and passes the result to
 * the word and both patterns. Without a meter nothing is updated, while a missing word or pattern
 * is skipped alone.
 */
#include "game/hud/InfectionBandLabel.h"

#include "game/level/CheckpointRules.h"
#include "platform/core/Reflection.h"

#include <cmath>

namespace {
constexpr glm::vec4 kSafeColour{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kQuarantineColour{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr glm::vec4 kEliminationColour{1.0f, 0.25f, 0.2f, 1.0f};
} // namespace

REFLECT_BEGIN(InfectionBandLabel, Behaviour) {
    t.Field("meter", &InfectionBandLabel::meter);
    t.Field("word", &InfectionBandLabel::word);
    t.Field("quarantinePattern", &InfectionBandLabel::quarantinePattern);
    t.Field("eliminationPattern", &InfectionBandLabel::eliminationPattern);
}

// A product just under 29 would truncate to 28 and could land in the wrong band at an edge; lround
// gives 29.
InfectionBandLabel::Band InfectionBandLabel::BandOf(float fill) {
    // The fill is the percentage over 100; rounding undoes the float division.
    return CheckpointRules::ForInfection(static_cast<int>(std::lround(fill * 100.0f)));
}

void InfectionBandLabel::LateUpdate() {
    if (!meter) {
        return;
    }
    const float fill = meter->fillAmount;
    const Band band = BandOf(fill);
    if (word) {
        word->text = CheckpointRules::BandWord(band);
        word->color = band == Band::Elimination  ? kEliminationColour
                      : band == Band::Quarantine ? kQuarantineColour
                                                 : kSafeColour;
    }
    // Both calls run each frame, so the pattern of the band just left goes off as the other comes
    // on. In the safe band neither shows.
    ShowPattern(quarantinePattern, band == Band::Quarantine, *meter);
    ShowPattern(eliminationPattern, band == Band::Elimination, *meter);
}

void InfectionBandLabel::ShowPattern(const Ref<Image>& pattern, bool shown, const Image& meter) {
    if (!pattern) {
        return;
    }
    pattern->setEnabled(shown);
    pattern->fillAmount = meter.fillAmount;
    // The pattern lies over the part of the bar drawn in its colour, also while the bar moves.
    if (meter.isFillMoving()) {
        pattern->ShowMovingFill(meter.shownFill(), glm::vec4(0.0f));
    } else {
        pattern->StopMovingFill();
    }
}
