// How much the renderer spends on a frame: the Low, Medium and High presets and the one in use.
#pragma once

#include "platform/core/RuntimeService.h"

#include <functional>

// What one quality level costs. The renderer reads it every frame, so a change shows at once.
struct QualityPreset {
    // Shadows: the map's side in texels (0: no shadows at all), the filter's taps per side
    // (3: 3 x 3, 2: 2 x 2, 1: a single tap) and how much of the sun's shadow distance is kept.
    int shadowMapSize = 2048;
    int shadowTaps = 3;
    float shadowDistanceScale = 1.0f;
    // Samples per pixel of the 3D picture (0 or 1: none), and the size of that picture against
    // the screen's; the UI is always drawn at the screen's own size.
    int msaaSamples = 4;
    float resolutionScale = 1.0f;
    // At most this many particles of each system are drawn (spread over the whole system), and
    // this many local lights light a view; below 0 means no limit.
    int maxParticlesPerSystem = -1;
    int maxLocalLights = -1;
};

// Installed on the runtime by the platform. The level comes from a source when one is set (the
// saved "QualityLevel" choice), else from setLevel; a runtime without this service renders High.
class QualitySettings : public RuntimeService {
public:
    static constexpr int kLow = 0;
    static constexpr int kMedium = 1;
    static constexpr int kHigh = 2;

    // The preset of a level; any level other than Low or Medium is High.
    static const QualityPreset& Preset(int level);
    // The preset the current runtime renders with.
    static const QualityPreset& Active();

    int level() const;
    void setLevel(int level) { level_ = level; }
    // Asked every time the level is read; an empty function goes back to setLevel's value.
    void setLevelSource(std::function<int()> source) { source_ = std::move(source); }

private:
    int level_ = kMedium;
    std::function<int()> source_;
};
