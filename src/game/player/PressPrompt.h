// Marks an on-screen prompt that waits for the player's press (SCAN FOR SYMPTOMS, a hint's OK):
// while one is shown the window lets the mouse go, so that the prompt can be clicked.
#pragma once

#include "platform/core/Component.h"

class Scene;

class PressPrompt : public Behaviour {
    REFLECT_COMPONENT(PressPrompt)
public:
    // Whether a prompt is shown (active in the hierarchy and enabled) in `scene`.
    static bool AnyShown(const Scene& scene);
};
