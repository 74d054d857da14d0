// Says the infection meter's zone in words and in a pattern beside its colour, so that a player
// who cannot tell green, yellow and red apart reads the same verdict from it.
#pragma once

#include "game/level/CheckpointRules.h"
#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class InfectionBandLabel : public Behaviour {
    REFLECT_COMPONENT(InfectionBandLabel)
public:
    Ref<Image> meter;              // the meter's fill, written by the scanner
    Ref<Text> word;                // "SAFE", "QUARANTINE" or "ELIMINATE"
    Ref<Image> quarantinePattern;  // stripes over the fill in the quarantine band
    Ref<Image> eliminationPattern; // a cross-hatch over the fill in the elimination band

    using Band = CheckpointRules::Zone;
    // The band of a meter filled to `fill` (the percentage over 100).
    static Band BandOf(float fill);

    // Late, so that it shows what the scanner wrote this frame.
    void LateUpdate() override;

private:
    static void ShowPattern(const Ref<Image>& pattern, bool shown, const Image& meter);
};
