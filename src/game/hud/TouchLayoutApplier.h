// Lays the level HUD's touch controls out as the player arranged them for this screen's shape,
// when the level starts and again whenever the screen changes shape (a window resized, a
// browser's phone turned).
#pragma once

#include "game/hud/TouchLayoutPlacer.h"
#include "platform/core/Component.h"

#include <string>

class TouchLayoutApplier : public Behaviour {
    REFLECT_COMPONENT(TouchLayoutApplier)
public:
    // The shape whose layout is laid out now ("phone", "wide", "tablet"); empty before Start.
    std::string screenShape;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Reads the saved layout again and lays it out.
    void Reload();

private:
    TouchLayoutPlacer placer_;
};
