#include "platform/render/SkinnedMeshRenderer.h"

REFLECT_BEGIN(SkinnedMeshRenderer, Renderer) {}
