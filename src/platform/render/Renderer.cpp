/*
 * Lists enabled renderers in the current RenderRegistry and manages the switch from a shared
 * material to a private copy, with ownsMaterial_ telling which of the two material_ holds.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Reflection.h"
#include "platform/render/RenderRegistry.h"

#include <algorithm>

REFLECT_BEGIN(Renderer, Behaviour) {
    t.Field("mesh", &Renderer::mesh_);
    t.Field("material", &Renderer::material_);
    t.Field("castShadows", &Renderer::castShadows_);
    t.Field("receiveShadows", &Renderer::receiveShadows_);
}

void Renderer::setSharedMaterial(AssetRef<Material> material) {
    material_ = std::move(material);
    // Makes the next material() call copy again, so it cannot edit the newly shared one.
    ownsMaterial_ = false;
}

Material* Renderer::material() {
    if (!ownsMaterial_) {
        // Copied only once, so later calls return the same instance; a renderer without a material
        // gets a default one.
        material_ =
            material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        material_->setName(material_->name() + " (Instance)");
        ownsMaterial_ = true;
    }
    return material_.get();
}

const std::vector<Renderer*>& Renderer::Enabled() {
    return RenderRegistry::Current().renderers;
}

void Renderer::OnEnable() {
    RenderRegistry::Current().renderers.push_back(this);
}

void Renderer::OnDisable() {
    std::erase(RenderRegistry::Current().renderers, this);
}
