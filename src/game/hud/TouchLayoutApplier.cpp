#include "game/hud/TouchLayoutApplier.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

REFLECT_BEGIN(TouchLayoutApplier, Behaviour) {
    t.Field("screenShape", &TouchLayoutApplier::screenShape);
    t.Method("Reload", &TouchLayoutApplier::Reload);
}

void TouchLayoutApplier::Awake() {
    placer_.Capture(*transform());
}

void TouchLayoutApplier::Start() {
    Reload();
}

void TouchLayoutApplier::Update() {
    if (ScreenShapeName(ScreenShapeOf(Screen::width(), Screen::height())) != screenShape) {
        Reload();
    }
}

void TouchLayoutApplier::Reload() {
    const ScreenShape shape = ScreenShapeOf(Screen::width(), Screen::height());
    screenShape = ScreenShapeName(shape);
    placer_.Apply(TouchLayout::Load(shape));
}
