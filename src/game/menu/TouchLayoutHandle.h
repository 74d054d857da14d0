// A control on the touch layout editor's mock: a press selects it, a drag moves it, two fingers
// on it pinch it larger or smaller, and the end of the gesture drops it where it is (or back,
// when the editor refuses the place).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>

class TouchLayoutEditor;

class TouchLayoutHandle : public Behaviour,
                          public IPointerDownHandler,
                          public IPointerUpHandler,
                          public IDragHandler,
                          public IEndDragHandler {
    REFLECT_COMPONENT(TouchLayoutHandle)
public:
    Ref<TouchLayoutEditor> editor;
    std::int32_t control = 0; // index in TouchLayout::Controls()

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    // Put away with the editor: a finger it never heard lift is forgotten.
    void OnDisable() override { fingers_.clear(); }

private:
    // The distance between the two fingers on the control; 0 unless two are.
    float FingerSpread() const;

    std::map<int, glm::vec2> fingers_; // where each finger on the control is, by pointer
};
