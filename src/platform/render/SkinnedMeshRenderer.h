// The renderer characters use. We have no bone animation: it draws its mesh rigidly at its
// object's transform, like a MeshRenderer, and is a type of its own so that code looking for a
// character's body finds it.
#pragma once

#include "platform/render/Renderer.h"

class SkinnedMeshRenderer : public Renderer {
    REFLECT_COMPONENT(SkinnedMeshRenderer)
};
