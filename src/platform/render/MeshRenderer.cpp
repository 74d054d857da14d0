/*
 * Registers MeshRenderer for reflection under Renderer, with no fields of its own.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(MeshRenderer, Renderer) {}
