/*
 * Lights join the current RenderRegistry when enabled and leave it when disabled; the front of
 * that list is the main light.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflection.h"
#include "platform/render/RenderRegistry.h"

#include <algorithm>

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
    // Order of enabling decides: when the front light is disabled the next takes over, and
    // re-enabling the old one puts it at the back.
    const std::vector<Light*>& lights = RenderRegistry::Current().lights;
    return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() {
    RenderRegistry::Current().lights.push_back(this);
}

void Light::OnDisable() {
    std::erase(RenderRegistry::Current().lights, this);
}
