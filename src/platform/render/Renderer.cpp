#include "platform/render/Renderer.h"

#include <algorithm>

namespace {
std::vector<Renderer*>& enabledRenderers() {
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

REFLECT_BEGIN(Renderer, Behaviour) {
    t.Field("mesh", &Renderer::mesh_);
    t.Field("material", &Renderer::material_);
    t.Field("castShadows", &Renderer::castShadows_);
    t.Field("receiveShadows", &Renderer::receiveShadows_);
}

void Renderer::setSharedMaterial(AssetRef<Material> material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
}

Material* Renderer::material() {
    if (!ownsMaterial_) {
        material_ =
            material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        material_->setName(material_->name() + " (Instance)");
        ownsMaterial_ = true;
    }
    return material_.get();
}

const std::vector<Renderer*>& Renderer::Enabled() {
    return enabledRenderers();
}

void Renderer::OnEnable() {
    enabledRenderers().push_back(this);
}

void Renderer::OnDisable() {
    std::erase(enabledRenderers(), this);
}
