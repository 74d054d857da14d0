// A vertical scroll view: drag or wheel the content up and down inside a clipping viewport.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/ValueChangedEvent.h"
#include "platform/ui/RectTransform.h"

#include <optional>

// The content moves within the viewport (the scroll view's own rectangle when none is set),
// which clips everything below it. The content stays inside: its top never comes below the
// viewport's top, its bottom never above the viewport's bottom, and content shorter than the
// viewport stays at the top. verticalNormalizedPosition is 1 at the top and 0 at the bottom
// (always 1 for short content); onValueChanged gets (0, verticalNormalizedPosition) whenever it
// changes. Drags come as pointer events (from a finger, the mouse or a script); the wheel
// scrolls the view under the pointer, and nothing else takes that turn of the wheel.
class ScrollRect : public Behaviour, public IDragHandler, public IEndDragHandler {
    REFLECT_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    float scrollSensitivity = 60.0f; // canvas units per wheel notch
    ValueChangedEvent onValueChanged;

    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float value);

    // The object whose rectangle clips the content.
    const GameObject* viewportObject() const;
    // The scroll view the wheel turns now: the one under the pointer, none while the window
    // holds the mouse (the wheel is the zoom's then). nullptr when there is none.
    static ScrollRect* UnderWheel();

    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    // The viewport and the content's vertical extents, in the viewport's local frame.
    struct Extents {
        float viewMin = 0.0f;
        float viewMax = 0.0f;
        float contentMin = 0.0f;
        float contentMax = 0.0f;
        float range() const { return (contentMax - contentMin) - (viewMax - viewMin); }
    };

    RectTransform* viewportRect() const;
    bool Measure(Extents& out) const;
    // Moves the content by `dy` in the viewport's local units.
    void MoveContent(float dy);
    void KeepContentInside();
    void ReportIfMoved();

    bool started_ = false;
    std::optional<float> pendingPosition_; // set before the view started
    float reported_ = 1.0f;
};
