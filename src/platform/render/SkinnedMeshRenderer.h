// The renderer characters use: its mesh bends with a skeleton of bone transforms. Without bones,
// or with a mesh that has no weights, it draws rigidly at its object's transform like a
// MeshRenderer.
#pragma once

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

#include <glm/glm.hpp>

#include <vector>

class SkinnedMeshRenderer : public Renderer {
    REFLECT_COMPONENT(SkinnedMeshRenderer)
public:
    // One transform per bind pose of the mesh, in the same order.
    std::vector<Ref<Transform>> bones;
    // The top of the skeleton, for whoever walks it; drawing does not need it.
    Ref<Transform> rootBone;

    // Whether this renderer bends its mesh: it has bones and its mesh has weights.
    bool isSkinned() const;
    // Refreshes the bone palette from the bones' current world matrices and returns it (empty
    // when the renderer draws rigidly): entry i is bones[i]'s localToWorld * bindPoses[i], which
    // takes a vertex from mesh space straight to world space. A bone that is missing or gone
    // holds its vertices at the renderer's own transform. The buffer is reused from frame to
    // frame.
    const std::vector<glm::mat4>& UpdateBoneMatrices();
    const std::vector<glm::mat4>& boneMatrices() const { return boneMatrices_; }

private:
    std::vector<glm::mat4> boneMatrices_;
};
