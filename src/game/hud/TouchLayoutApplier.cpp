/*
 * Compares the name of the screen's shape with the one last laid out in each Update, and reloads
 * the layout when they differ. Awake captures the HUD's own placement before Start applies a
 * layout, because later placements are computed from that capture. Reload settles overlaps last,
 * once the canvas has been traversed.
 */
#include "game/hud/TouchLayoutApplier.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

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
    TouchLayout layout = TouchLayout::Load(shape);
    placer_.Apply(layout);
    // The HUD's canvas may be hidden still (the intro): the overlap rule needs it laid out.
    if (Transform* canvasObject = transform()->Find("Canvas")) {
        if (auto* canvas = canvasObject->gameObject()->GetComponent<Canvas>()) {
            canvas->Traverse(nullptr);
        }
    }
    // Settle changes this local layout only. Nothing here saves it, so the next Reload starts from
    // what Load returns.
    for (const auto& [control, covered] : placer_.Settle(layout)) {
        Debug::LogWarning("🎮 " + control +
                          " goes back to its place: on this screen it would cover " + covered);
    }
}
