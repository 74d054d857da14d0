#include "game/player/PressPrompt.h"

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

REFLECT_BEGIN(PressPrompt, Behaviour) {}

bool PressPrompt::AnyShown(const Scene& scene) {
    for (const PressPrompt* prompt : scene.FindObjectsOfType<PressPrompt>()) {
        if (prompt->isActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}
