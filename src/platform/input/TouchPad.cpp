#include "platform/input/TouchPad.h"

#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

REFLECT_BEGIN(TouchPad, Behaviour) {
    t.Field("sensitivity", &TouchPad::sensitivity);
    t.Field("horizontalAxis", &TouchPad::horizontalAxis);
    t.Field("verticalAxis", &TouchPad::verticalAxis);
}

void TouchPad::OnDrag(const PointerEventData& data) {
    InputState& input = Runtime::Current().Get<InputState>();
    input.AddKitAxisDelta(horizontalAxis, data.delta.x * sensitivity);
    input.AddKitAxisDelta(verticalAxis, data.delta.y * sensitivity);
}
