// Puts a HUD's touch controls where a TouchLayout says, from where the HUD itself puts them,
// and tells whether a control would cover another or a readout. The level's HUD and the
// layout editor's mock of it both go through it, so what is placed is what the level shows.
#pragma once

#include "game/hud/TouchLayout.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenBox.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class Transform;

class TouchLayoutPlacer {
public:
    // Finds the controls and readouts under `hudRoot` (a level's HUD, or a mock of one built
    // with the same paths) and remembers where and how opaque the HUD made them.
    void Capture(Transform& hudRoot);
    bool captured() const { return captured_; }

    // Places every control found: mirrored when left-handed, moved, sized, and the touch-only
    // ones at the layout's opacity.
    void Apply(const TouchLayout& layout);

    RectTransform* rect(std::size_t control) const { return controls_[control].rect.get(); }
    // Where the control is seen on the screen now; nullopt for an area that is not drawn.
    std::optional<ScreenBox> FaceBox(std::size_t control) const;
    // What the control covers where it is now: another control's label, a readout's name, or
    // "the edge of the screen"; empty when it is clear of all of them.
    std::string Collision(std::size_t control) const;
    // Puts every control the player moved or sized that covers something on this screen back
    // where the HUD puts it (a layout made on a 16:9 screen may crowd a 16:10 one of the same
    // shape class). Returns, for each, its label and what it would have covered. The canvas
    // must be laid out for the screen.
    std::vector<std::pair<std::string, std::string>> Settle(TouchLayout& layout);

private:
    // Where a rectangle sits in its parent, as the HUD built it.
    struct Anchoring {
        glm::vec2 anchorMin{0.0f};
        glm::vec2 anchorMax{0.0f};
        glm::vec2 pivot{0.5f};
        glm::vec2 position{0.0f};

        static Anchoring Of(const RectTransform& rect);
        // The same seen in a mirror: from the parent's other side.
        Anchoring Mirrored() const;
        void ApplyTo(RectTransform& rect, glm::vec2 offset) const;
    };
    struct Baseline {
        Ref<RectTransform> rect;
        Ref<RectTransform> face; // its own rectangle, or a part inside it (the stick's ring)
        Anchoring anchoring;
        Anchoring faceAnchoring;
        std::vector<std::pair<Ref<Image>, float>> images; // with their alpha as built
        std::vector<std::pair<Ref<Text>, float>> texts;
    };
    static Baseline CaptureControl(Transform& control, const TouchControlSlot& slot);
    static void Place(const Baseline& base, const TouchControlPlace& place, bool mirrored,
                      glm::vec2 mirrorNudge);
    static void Fade(const Baseline& base, float opacity);

    std::array<Baseline, TouchLayout::kControlCount> controls_;
    std::vector<std::pair<std::string, Ref<RectTransform>>> readouts_; // by name
    bool captured_ = false;
};
