// The plain renderer: draws its mesh at its object's transform.
#pragma once

#include "platform/render/Renderer.h"

class MeshRenderer : public Renderer {
    REFLECT_COMPONENT(MeshRenderer)
};
