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
    // The player's touch factor and inverted look apply here, where a finger becomes look.
    const LookComfort& comfort = input.comfort();
    const float scale = sensitivity * comfort.touch;
    input.AddKitAxisDelta(horizontalAxis, data.delta.x * scale);
    input.AddKitAxisDelta(verticalAxis, data.delta.y * (comfort.invertY ? -scale : scale));
}
