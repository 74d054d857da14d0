// An on-screen stick for touch screens: dragging moves its knob up to `radius` from where the
// finger went down, and that offset over the radius drives two axes in [-1, 1] ("Horizontal"
// and "Vertical" unless scene data names others). One stick per axis pair.
// The radius is in the stick's own units: canvas units on a canvas, so the stick keeps its
// feel on any screen size; pixels outside one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/Transform.h"

#include <glm/glm.hpp>

#include <string>

class VirtualJoystick : public Behaviour,
                        public IPointerDownHandler,
                        public IDragHandler,
                        public IPointerUpHandler,
                        public IEndDragHandler {
    REFLECT_COMPONENT(VirtualJoystick)
public:
    float radius = 80.0f;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    // Drawn where the finger holds the stick, back at its rest position when let go (optional;
    // a descendant of the stick, which places it by its local position).
    Ref<Transform> knob;

    // The knob's offset from the centre in screen pixels, never longer than the radius.
    glm::vec2 offset() const { return offset_; }
    // offset / radius.
    glm::vec2 value() const;

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnDisable() override;

private:
    void Publish();
    // The radius in screen pixels.
    float PixelRadius() const;
    void PlaceKnob();
    // The knob springs back. A lifted finger's last position still counts for this frame;
    // a disabled stick stops feeding at once.
    void Release(bool immediately);

    glm::vec2 offset_{0.0f};
    bool held_ = false;
};
