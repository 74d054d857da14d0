#include "platform/render/Light.h"

#include <algorithm>

namespace {
std::vector<Light*>& enabledLights() {
    static std::vector<Light*> list;
    return list;
}
} // namespace

REFLECT_BEGIN(Light, Behaviour) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("ambientColor", &Light::ambientColor);
    t.Field("groundAmbient", &Light::groundAmbient);
    t.Field("shadowDistance", &Light::shadowDistance);
    t.Field("shadowStrength", &Light::shadowStrength);
}

glm::vec3 Light::direction() const {
    return transform()->forward();
}

Light* Light::Main() {
    return enabledLights().empty() ? nullptr : enabledLights().front();
}

void Light::OnEnable() {
    enabledLights().push_back(this);
}

void Light::OnDisable() {
    std::erase(enabledLights(), this);
}
