/*
 * Registers SkinnedMeshRenderer for reflection as a Renderer, with no fields of its own.
 */
#include "platform/SkinnedMeshRenderer.h"

REFLECT_BEGIN(SkinnedMeshRenderer, Renderer) {}
