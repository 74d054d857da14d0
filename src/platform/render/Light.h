// The scene's sun: a directional light shining along its transform's forward axis, and the
// ambient light that fills the shadows. The first enabled light is the one the renderer uses.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

class Light : public Behaviour {
    REFLECT_COMPONENT(Light)
public:
    glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    // Light from the sky on surfaces facing up; surfaces facing down get `groundAmbient`.
    glm::vec4 ambientColor{0.42f, 0.45f, 0.52f, 1.0f};
    glm::vec4 groundAmbient{0.22f, 0.20f, 0.18f, 1.0f};
    // Objects cast shadows along the light within this distance of the camera; 0 turns
    // shadows off.
    float shadowDistance = 30.0f;
    float shadowStrength = 0.75f;

    // The direction the light travels, in world space.
    glm::vec3 direction() const;

    // The light the renderer uses, or nullptr (then only a default ambient light).
    static Light* Main();

    void OnEnable() override;
    void OnDisable() override;
};
