// Lets an on-screen button show or hide a panel from scene data (a "Start shift" button closes
// the briefing, an "OK" closes a hint): button bindings call methods of components, and
// switching an object on or off is not one.
#pragma once

#include "platform/core/Component.h"

class VisibilityToggle : public Behaviour {
    REFLECT_COMPONENT(VisibilityToggle)
public:
    void Show();
    void Hide();
};
