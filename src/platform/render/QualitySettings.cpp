#include "platform/render/QualitySettings.h"

#include "platform/core/Runtime.h"

namespace {

// Tuned on a software rasteriser at 1280 x 720: Medium drops the multisampling and halves the
// shadow map, which together cost more than half of a High frame there; Low also drops the
// shadows and draws the 3D picture at two thirds of the screen's size, for two cores.
const QualityPreset kPresets[] = {
    // Low
    {.shadowMapSize = 0,
     .shadowTaps = 1,
     .shadowDistanceScale = 0.0f,
     .msaaSamples = 0,
     .resolutionScale = 0.5f,
     .maxParticlesPerSystem = 48,
     .maxLocalLights = 2},
    // Medium
    {.shadowMapSize = 1024,
     .shadowTaps = 2,
     .shadowDistanceScale = 0.7f,
     .msaaSamples = 0,
     .resolutionScale = 1.0f,
     .maxParticlesPerSystem = 160,
     .maxLocalLights = 4},
    // High
    {},
};

} // namespace

const QualityPreset& QualitySettings::Preset(int level) {
    return kPresets[level == kLow ? 0 : level == kMedium ? 1 : 2];
}

const QualityPreset& QualitySettings::Active() {
    const Runtime* runtime = Runtime::TryCurrent();
    const QualitySettings* settings =
        runtime != nullptr ? runtime->Find<QualitySettings>() : nullptr;
    return Preset(settings != nullptr ? settings->level() : kHigh);
}

int QualitySettings::level() const {
    return source_ ? source_() : level_;
}
