// Marks an on-screen prompt that waits for the player's press (SCAN FOR SYMPTOMS, a hint's OK):
// while one is shown the window lets the mouse go, so that the prompt can be clicked.
#pragma once

#include "platform/core/Component.h"

class PressPrompt : public Behaviour {
    REFLECT_COMPONENT(PressPrompt)
};
