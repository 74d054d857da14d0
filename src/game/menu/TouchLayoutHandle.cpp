#include "game/menu/TouchLayoutHandle.h"

#include "game/menu/TouchLayoutEditor.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(TouchLayoutHandle, Behaviour) {
    t.Field("editor", &TouchLayoutHandle::editor);
    t.Field("control", &TouchLayoutHandle::control);
}

void TouchLayoutHandle::OnPointerDown(const PointerEventData&) {
    if (editor) {
        editor->PressControl(static_cast<std::size_t>(control));
    }
}

void TouchLayoutHandle::OnDrag(const PointerEventData& data) {
    if (editor) {
        editor->PressControl(static_cast<std::size_t>(control));
        editor->DragControl(static_cast<std::size_t>(control), data.delta);
    }
}

void TouchLayoutHandle::OnEndDrag(const PointerEventData&) {
    if (editor) {
        editor->DropControl(static_cast<std::size_t>(control));
    }
}
