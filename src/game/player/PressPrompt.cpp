/*
 * Registers a marker type that has no fields and no behaviour of its own.
 */
#include "game/player/PressPrompt.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(PressPrompt, Behaviour) {}
