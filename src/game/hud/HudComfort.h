// The level HUD at the size the player chose on the comfort page: the HUD's readouts, touch
// controls and tutorial hints scaled (the panels and cards over them keep their size), and the
// subtitle's font grown or shrunk.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Canvas;

// Small, normal or large, as the store keeps it (0, 1, 2); anything else reads as normal.
enum class ComfortSize : std::int32_t { Small = 0, Normal = 1, Large = 2 };

class HudComfort : public Behaviour {
    REFLECT_COMPONENT(HudComfort)
public:
    static constexpr const char* kHudScale = "HudScale";
    static constexpr const char* kSubtitleSize = "SubtitleSize";
    // The sizes the comfort page offers. The HUD has no large yet: grown past 1, the tutorial's
    // hint panel runs out of room on a phone held sideways.
    static constexpr ComfortSize kHudScales[] = {ComfortSize::Small, ComfortSize::Normal};
    static constexpr ComfortSize kSubtitleSizes[] = {ComfortSize::Small, ComfortSize::Normal,
                                                     ComfortSize::Large};

    // The HUD's scale at a size (a size not offered reads as normal).
    static float HudScale(ComfortSize size);
    // The subtitle's font size at a size, in canvas units.
    static std::int32_t SubtitleFontSize(ComfortSize size);
    static std::string Name(ComfortSize size); // "SMALL", "NORMAL", "LARGE"
    // What the store holds: the HUD's scale, the subtitles' size (one offered, or normal).
    static ComfortSize SavedHudScale();
    static ComfortSize SavedSubtitleSize();
    // The next size offered after `size` on the comfort page's button, round to the first.
    template <std::size_t N>
    static ComfortSize Next(const ComfortSize (&offered)[N], ComfortSize size) {
        for (std::size_t i = 0; i < N; ++i) {
            if (offered[i] == size) {
                return offered[(i + 1) % N];
            }
        }
        return ComfortSize::Normal;
    }

    // Every canvas of the level is awake by now.
    void Start() override;
    // Lays the HUD out at these sizes (the saved ones at Start).
    void Apply(ComfortSize hudScale, ComfortSize subtitleSize);

    // The HUD canvas's scale applied now (kept for scripts and the dump; setting it does nothing).
    float appliedScale = 1.0f;

private:
    void Scale(Canvas* canvas);

    // Each canvas's reference resolution as the scene has it, before any scale.
    std::map<const Canvas*, glm::vec2> unscaled_;
};
