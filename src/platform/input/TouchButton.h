// An on-screen button: while a finger is on it, it holds a named button ("Jump", "Fire1")
// and/or a key (LeftShift for running), exactly as the keyboard would.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/PointerEvents.h"
#include "platform/input/Input.h"

#include <string>

class TouchButton : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
    REFLECT_COMPONENT(TouchButton)
public:
    std::string buttonName; // empty: no named button
    KeyCode key = KeyCode::None;
    Ref<GameObject> pressedLook; // shown while a finger is on the button (optional)

    bool isPressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    // A button that goes away lets go of what it held.
    void OnDisable() override;

private:
    void Release();

    bool pressed_ = false;
    // What the press holds, kept so a change of the fields meanwhile cannot strand it.
    std::string heldButton_;
    KeyCode heldKey_ = KeyCode::None;
};
