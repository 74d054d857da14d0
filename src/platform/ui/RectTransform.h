// The rectangle of a UI object: anchors in the parent's rectangle, a pivot, a position and a size
// in canvas units. It keeps the object's Transform local position in step with the layout.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <array>

// An axis-aligned rectangle.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
};

// The rectangle that an object's children are laid out in.
struct UiFrame {
    glm::vec2 size{0.0f};
    glm::vec2 pivot{0.5f};
};

// The pivot's place is `anchoredPosition` away from the anchor reference point: the point of
// the anchor rectangle (anchorMin..anchorMax of the parent's rectangle) at the pivot's
// fractions. The size is the anchor rectangle's plus `sizeDelta`. The Transform's local
// position is the pivot's offset from the parent's pivot, so a UI object's local frame has
// its origin at its pivot. A move of the Transform (game code writing localPosition) is taken
// into anchoredPosition at the next layout.
//
// A bare RectTransform fills its parent (anchors 0,0 to 1,1, no size delta): a label dropped
// into a button covers it.
class RectTransform : public Component {
    REFLECT_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(glm::vec2 value);
    glm::vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(glm::vec2 value);
    glm::vec2 pivot() const { return pivot_; }
    void setPivot(glm::vec2 value);
    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(glm::vec2 value);
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(glm::vec2 value);

    // The rectangle in the object's local frame (around the pivot), in canvas units.
    UiRect rect() const;
    // Bottom left, top left, top right, bottom right, in screen pixels.
    std::array<glm::vec3, 4> GetWorldCorners() const;

    // The layout pass: places the rectangle in a parent frame, writes the Transform's local
    // position and returns the rectangle around the pivot. Not for a root canvas's own
    // rectangle, which the canvas sizes.
    UiRect ApplyLayout(const UiFrame& parent);
    // Lays this rectangle out again from its parents at once.
    void Relayout();

    // The frame `object`'s children are laid out in (the canvas for a canvas; the screen in
    // pixels outside any canvas).
    static UiFrame FrameOf(const GameObject* object);

    void Awake() override { Relayout(); }

private:
    glm::vec2 SizeIn(glm::vec2 parentSize) const;
    glm::vec2 AnchorReference(const UiFrame& parent) const;
    bool TransformMoved() const;
    // A root canvas sizes its own rectangle to the screen; nothing here moves it.
    bool DrivenByCanvas() const;

    glm::vec2 anchorMin_{0.0f};
    glm::vec2 anchorMax_{1.0f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{0.0f};

    // What the last layout wrote, to notice the Transform being moved from outside.
    bool synced_ = false;
    glm::vec2 syncedLocal_{0.0f};
    glm::vec2 anchorReference_{0.0f};
};
