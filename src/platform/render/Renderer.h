// What makes an object visible: a mesh drawn with a shared material, plus this renderer's own
// shader value overrides. MeshRenderer and SkinnedMeshRenderer are the kinds scene data adds.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Mesh.h"

#include <vector>

class Renderer : public Behaviour {
    REFLECT_COMPONENT(Renderer)
public:
    const AssetRef<Mesh>& mesh() const { return mesh_; }
    void setMesh(AssetRef<Mesh> mesh) { mesh_ = std::move(mesh); }
    // The material every renderer that names it shares.
    const AssetRef<Material>& sharedMaterial() const { return material_; }
    void setSharedMaterial(AssetRef<Material> material);
    // This renderer's own copy of its material, made at the first call; later changes to the
    // shared material no longer reach it.
    Material* material();

    // Read the block, change it, write it back: the overrides apply to this renderer only.
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // Whether the sun's shadow map sees this renderer, and whether shadows darken it. A body
    // under clothes turns receiving off, so a hole in the clothes shows lit skin, not the
    // clothes' shadow.
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool value) { castShadows_ = value; }
    bool receiveShadows() const { return receiveShadows_; }
    void setReceiveShadows(bool value) { receiveShadows_ = value; }

    // The renderers that are enabled on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;

private:
    AssetRef<Mesh> mesh_;
    AssetRef<Material> material_;
    bool ownsMaterial_ = false;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
    MaterialPropertyBlock block_;
};
