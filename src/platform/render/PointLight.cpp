/*
 * Keeps enabled point lights in the current RenderRegistry and picks the closest few for a view.
 * Nearest reads that list afresh on each call, so enabling or disabling a light shows in the next
 * selection.
 */
#include "platform/render/PointLight.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderRegistry.h"

#include <algorithm>

REFLECT_BEGIN(PointLight, Behaviour) {
    t.Field("color", &PointLight::color);
    t.Field("intensity", &PointLight::intensity);
    t.Field("range", &PointLight::range);
    t.Field("spotAngle", &PointLight::spotAngle);
}

glm::vec3 PointLight::direction() const {
    return transform()->forward();
}

int PointLight::Nearest(glm::vec3 eye, Selection& out) {
    // Kept sorted by insertion; a scene has a handful of lights, and this runs once per view.
    std::array<glm::vec2, kMaxVisible> keys{};
    int count = 0;
    for (const PointLight* light : RenderRegistry::Current().pointLights) {
        if (light->range <= 0.0f || light->intensity <= 0.0f) {
            continue;
        }
        const float distance = glm::length(light->transform()->position() - eye);
        // From 12 away, a light of range 10 gets (2, 12) and beats one 5 away with range 1, which
        // gets (4, 5). Inside a light's range the first part is 0, so plain distance decides.
        const glm::vec2 key(std::max(distance - light->range, 0.0f), distance);
        int slot = count;
        while (slot > 0 && (key.x < keys[slot - 1].x ||
                            (key.x == keys[slot - 1].x && key.y < keys[slot - 1].y))) {
            // When the list is full, the last entry has no slot to move to and drops out.
            if (slot < kMaxVisible) {
                keys[slot] = keys[slot - 1];
                out[slot] = out[slot - 1];
            }
            --slot;
        }
        if (slot < kMaxVisible) {
            keys[slot] = key;
            out[slot] = light;
            count = std::min(count + 1, kMaxVisible);
        }
    }
    return count;
}

void PointLight::OnEnable() {
    RenderRegistry::Current().pointLights.push_back(this);
}

void PointLight::OnDisable() {
    std::erase(RenderRegistry::Current().pointLights, this);
}
