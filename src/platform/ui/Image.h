// A UI picture: a colour, an optional sprite, and a fill for bars and radial timers.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <cstdint>

class DrawList;
struct UiElement;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
template <> struct EnumNames<FillMethod> { static std::vector<std::pair<std::string, int>> Get(); };

// Sprites are textures by name: PNG files under assets/textures/ ("icons/heart" or
// "icons/heart.png"), and three made here for a smooth mobile look: "circle" (a disc),
// "rounded" (a rounded rectangle, drawn sliced so its corners stay round at any size; their
// size on screen is cornerRadius, at most half the shorter side, which gives a pill) and
// "magnifier" (a magnifying glass, the scan icon).
// Without a sprite the image is a plain rectangle of its colour.
//
// With a fill, only fillAmount (0..1) of the picture shows: Horizontal grows from fillOrigin
// 0 left / 1 right, Vertical from 0 bottom / 1 top, Radial360 sweeps around the centre from
// 0 bottom / 1 right / 2 top / 3 left, clockwise unless fillClockwise is off.
class Image : public Behaviour {
    REFLECT_COMPONENT(Image)
public:
    glm::vec4 color{1.0f};
    AssetRef<Texture> sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    std::int32_t fillOrigin = 0;
    bool fillClockwise = true;
    float cornerRadius = 24.0f; // canvas units, for sliced sprites
    bool raycastTarget = true;
    // A backing for the label on the same object (a subtitle's): the picture covers the label's
    // lines and `labelPadding` around them, and nothing while the label is empty.
    bool fitToLabel = false;
    glm::vec2 labelPadding{24.0f, 10.0f}; // canvas units, across and up

    // The rectangle the picture covers in the element's frame; empty (zero size) when it draws
    // nothing there.
    UiRect DrawnRect(const UiElement& element) const;

    // A multiplier on the colour that a Button sets (pressed, disabled); it is not scene data,
    // so `color` always reads as authored.
    glm::vec4 tint() const { return tint_; }
    void setTint(glm::vec4 value) { tint_ = value; }

    // A bar on its way to a newly written fillAmount: `shown` is drawn in the colour, and the
    // stretch between it and fillAmount (what changed) in `changeColor`. fillAmount keeps the
    // value that was written; only the picture moves.
    void ShowMovingFill(float shown, glm::vec4 changeColor);
    // The picture shows fillAmount again.
    void StopMovingFill() { moving_ = false; }
    bool isFillMoving() const { return moving_; }
    // The fraction drawn in the colour: the moving value, else fillAmount.
    float shownFill() const { return moving_ ? shown_ : fillAmount; }

    // Appends the picture, laid out as `element`, to a screen list.
    void AppendMesh(DrawList& list, const UiElement& element) const;

    // The width in texels of the border a sliced sprite keeps at its corners; 0 for a sprite
    // that stretches whole.
    static int SliceBorder(const Texture& sprite);

private:
    glm::vec4 tint_{1.0f};
    bool moving_ = false;
    float shown_ = 0.0f;
    glm::vec4 changeColor_{1.0f};
};
