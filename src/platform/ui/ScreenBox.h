// A rectangle on the screen in pixels, and the HUD's rule for when two of them collide.
#pragma once

#include <glm/glm.hpp>

class RectTransform;
struct UiElement;

// Axis-aligned, origin bottom left. Two boxes may touch by kSlackPixels without counting as an
// overlap: a layout that puts controls edge to edge must not fail on rounding.
struct ScreenBox {
    static constexpr float kSlackPixels = 0.75f;

    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    bool Overlaps(const ScreenBox& other) const;
    bool Inside(const ScreenBox& other, float slack = kSlackPixels) const;
    bool Empty() const { return max.x - min.x <= 0.0f || max.y - min.y <= 0.0f; }

    // The box around the corners of `localMin`..`localMax` in `element`'s frame.
    static ScreenBox Around(const UiElement& element, glm::vec2 localMin, glm::vec2 localMax);
    // The element's own rectangle on the screen.
    static ScreenBox Of(const UiElement& element);
    // Where a RectTransform lies now, laid out afresh from its canvas down (the canvas itself
    // must be current for the screen).
    static ScreenBox Of(RectTransform& rect);
    // The screen itself.
    static ScreenBox Screen();
    // `box` cut to the element's clip (a scroll view's viewport); unchanged without one.
    static ScreenBox ClippedTo(const UiElement& element, ScreenBox box);
};
