/*
 * Moves the handle with the pointer first, then reads its new local x as a fraction of the track
 * for the editor's size or opacity.
 */
#include "game/menu/TouchLayoutSlider.h"

#include "game/menu/DragHandle.h"
#include "game/menu/TouchLayoutEditor.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

REFLECT_BEGIN(TouchLayoutSlider, Behaviour) {
    t.Field("editor", &TouchLayoutSlider::editor);
    t.Field("setting", &TouchLayoutSlider::setting);
}

void TouchLayoutSlider::OnDrag(const PointerEventData& data) {
    if (!editor) {
        return;
    }
    const float minX = editor->sliderMinX;
    const float maxX = editor->sliderMaxX;
    DragHandle::FollowPointerX(*transform(), data.delta, minX, maxX);
    // With the ends at -200 and 200, x = 100 gives 300 / 400 = 0.75; the two ends must differ.
    const float fraction = (transform()->localPosition().x - minX) / (maxX - minX);
    if (setting == Setting::Size) {
        editor->SetSize(fraction);
    } else {
        editor->SetOpacity(fraction);
    }
}
