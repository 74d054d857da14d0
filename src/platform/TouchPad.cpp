/*
 * Turns drags into movement of two named axes. Each drag event adds its own delta times
 * sensitivity: at 0.5, a 10 pixel drag adds 5.
 */
#include "platform/TouchPad.h"

#include "platform/Runtime.h"

REFLECT_BEGIN(TouchPad, Behaviour) {
    t.Field("sensitivity", &TouchPad::sensitivity);
    t.Field("horizontalAxis", &TouchPad::horizontalAxis);
    t.Field("verticalAxis", &TouchPad::verticalAxis);
}

void TouchPad::OnDrag(const PointerEventData& data) {
    InputState& input = Runtime::Current().input();
    input.AddKitAxisDelta(horizontalAxis, data.delta.x * sensitivity);
    input.AddKitAxisDelta(verticalAxis, data.delta.y * sensitivity);
}
