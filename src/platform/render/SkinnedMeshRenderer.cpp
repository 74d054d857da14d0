/*
 * Builds the matrices that bend a mesh with its bones. UpdateBoneMatrices refills one member
 * buffer and returns a reference to it, so the next call overwrites what an earlier caller still
 * holds.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(SkinnedMeshRenderer, Renderer) {
    t.Field("bones", &SkinnedMeshRenderer::bones);
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
}

bool SkinnedMeshRenderer::isSkinned() const {
    return !bones.empty() && mesh() && mesh()->hasSkin();
}

const std::vector<glm::mat4>& SkinnedMeshRenderer::UpdateBoneMatrices() {
    if (!isSkinned()) {
        boneMatrices_.clear();
        return boneMatrices_;
    }
    const std::vector<glm::mat4>& bindPoses = mesh()->bindPoses;
    // Room for the largest palette is taken at once, so a later mesh with more bind poses, up to
    // that limit, needs no new allocation.
    if (boneMatrices_.capacity() < Mesh::kMaxBones) {
        boneMatrices_.reserve(Mesh::kMaxBones);
    }
    boneMatrices_.resize(bindPoses.size());
    // Looked up only when a bone is missing; a whole skeleton is the usual case.
    bool haveOwn = false;
    glm::mat4 own(1.0f);
    for (std::size_t i = 0; i < bindPoses.size(); ++i) {
        const Transform* bone = i < bones.size() ? bones[i].get() : nullptr;
        if (bone != nullptr) {
            boneMatrices_[i] = bone->localToWorldMatrix() * bindPoses[i];
        } else {
            if (!haveOwn) {
                own = transform()->localToWorldMatrix();
                haveOwn = true;
            }
            // No bind pose is applied here, so these vertices stand as a rigid mesh would.
            boneMatrices_[i] = own;
        }
    }
    return boneMatrices_;
}
