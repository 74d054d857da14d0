/*
 * Registers MeshRenderer for reflection as a Renderer, with no fields of its own.
 */
#include "platform/MeshRenderer.h"

REFLECT_BEGIN(MeshRenderer, Renderer) {}
