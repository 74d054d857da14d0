// A local light at its transform: a lamp shining all round, or a spot cone along its forward
// axis. Its light fades smoothly to nothing at `range` and casts no shadows.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <array>

class PointLight : public Behaviour {
    REFLECT_COMPONENT(PointLight)
public:
    // The renderer lights each frame with this many of them, the ones nearest the camera.
    static constexpr int kMaxVisible = 8;

    glm::vec4 color{1.0f, 0.95f, 0.85f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f; // world units; nothing is lit farther away
    // The full width of the cone in degrees; 0 or 180 and above shine all round.
    float spotAngle = 0.0f;

    bool isSpot() const { return spotAngle > 0.0f && spotAngle < 180.0f; }
    // Where a spot shines, in world space.
    glm::vec3 direction() const;

    using Selection = std::array<const PointLight*, kMaxVisible>;
    // The enabled lights that give any light, nearest `eye` first (by how far the eye is from
    // the sphere each one reaches, then from the light itself); returns how many it wrote.
    static int Nearest(glm::vec3 eye, Selection& out);

    void OnEnable() override;
    void OnDisable() override;
};
