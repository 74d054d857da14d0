// A screen-space canvas: the root of a UI, scaled so that its reference resolution fits the
// screen, and the layout walk that the renderer and the event system share.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class DeviceVisibility;
class Image;
class ScrollRect;
class Text;

// One active UI object as the layout walk meets it.
struct UiElement {
    GameObject* object = nullptr;
    // Its UI components (the first of each kind), found once per walk.
    RectTransform* rectTransform = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    ScrollRect* scrollRect = nullptr;
    const DeviceVisibility* visibility = nullptr; // hides the element and its subtree
    UiRect rect;                                  // in the object's local frame, canvas units
    glm::mat4 toScreen{1.0f};                     // the local frame to screen pixels
    glm::vec4 clip{0, 0, -1, -1}; // pixels (x, y, width, height) it is cut to; width < 0: none
    float pixelsPerUnit = 1.0f;   // screen pixels per local unit, vertically

    // Whether a screen point is inside the clip (always, without one).
    bool ClipContains(glm::vec2 screenPoint) const;
    // Whether a screen point falls on the element's rectangle and inside its clip.
    bool Contains(glm::vec2 screenPoint) const;
    // The local point that lands on `screenPoint`.
    glm::vec2 ToLocal(glm::vec2 screenPoint) const;
    // The screen rectangle (x, y, width, height) around the element's corners.
    glm::vec4 ScreenBounds() const;
};

class UiElementVisitor {
public:
    virtual void Visit(const UiElement& element) = 0;

protected:
    ~UiElementVisitor() = default;
};

// The scale follows the screen: the canvas is as many canvas units as the reference resolution
// would be, blended between fitting the width and fitting the height by matchWidthOrHeight
// (in log space, so a screen twice as wide and half as high scales by 1 at 0.5). The canvas's
// own Transform is set to map canvas units to pixels (centre of the screen, scaled), so every
// UI object's world position is in screen pixels. Keep canvases at the scene root.
class Canvas : public Behaviour {
    REFLECT_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f; // 0: follow the width, 1: follow the height
    // The blend, but never a scale at which the reference width runs off the screen: a menu
    // whose panels sit side by side at 16:9 keeps them apart at 4:3, and wide screens scale
    // by the blend as before.
    bool keepWidthOnScreen = false;
    std::int32_t sortingOrder = 0; // higher draws on top

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas in canvas units: the screen divided by the scale factor.
    glm::vec2 size() const;
    // Not inside another canvas; a nested canvas is laid out and drawn as part of its parent.
    bool isRootCanvas() const;

    // Lays the whole canvas out, then hands every active object to `visitor` (when given) in
    // hierarchy order: parents before children, siblings in order, so later ones draw on top.
    // A part that DeviceVisibility hides for the current device is passed by, subtree and all.
    void Traverse(UiElementVisitor* visitor);

    // The enabled root canvases, back to front: by sortingOrder, then by scene order.
    static const std::vector<Canvas*>& InDrawOrder();

    void OnEnable() override;
    void OnDisable() override;
    // Keeps the layout (and so every UI Transform) current on frames nothing is drawn.
    void LateUpdate() override { Traverse(nullptr); }

private:
    void DriveTransform();
    glm::mat4 CanvasToScreen() const;

    std::uint64_t enableOrder_ = 0;
};
