/*
 * Switches the game object that carries the component on or off, through two reflected methods
 * that take no arguments.
 */
#include "game/hud/VisibilityToggle.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(VisibilityToggle, Behaviour) {
    t.Method("Show", &VisibilityToggle::Show);
    t.Method("Hide", &VisibilityToggle::Hide);
}

void VisibilityToggle::Show() {
    gameObject()->SetActive(true);
}

void VisibilityToggle::Hide() {
    gameObject()->SetActive(false);
}
