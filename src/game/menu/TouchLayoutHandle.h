// A control on the touch layout editor's mock: a press selects it, a drag moves it, the end of
// the drag drops it where it is (or back, when the editor refuses the place).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"

#include <cstdint>

class TouchLayoutEditor;

class TouchLayoutHandle : public Behaviour,
                          public IPointerDownHandler,
                          public IDragHandler,
                          public IEndDragHandler {
    REFLECT_COMPONENT(TouchLayoutHandle)
public:
    Ref<TouchLayoutEditor> editor;
    std::int32_t control = 0; // index in TouchLayout::Controls()

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
};
