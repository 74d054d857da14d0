// The sensitivity slider's handle: drags move it, the end of a drag saves the value.
#pragma once

#include "game/menu/MainMenuManager.h"
#include "platform/core/Component.h"
#include "platform/core/PointerEvents.h"
#include "platform/ui/RectTransform.h"

class SensitivityHandle : public Behaviour, public IDragHandler, public IEndDragHandler {
    REFLECT_COMPONENT(SensitivityHandle)
public:
    void Start() override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

private:
    Ref<RectTransform> rect;
    Ref<MainMenuManager> menu;
};
