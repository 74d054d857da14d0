/*
 * Registers MeshRenderer under Renderer, adding no reflected fields of its own.
 */
#include "platform/render/MeshRenderer.h"

REFLECT_BEGIN(MeshRenderer, Renderer) {}
