// Turns the live particles of every enabled particle system into camera-facing quads and draws
// them over the scene, blended as each system asks.
#pragma once

#include "platform/render/DrawList.h"
#include "platform/render/backend/GlDrawListPass.h"

#include <glm/glm.hpp>

#include <cstdint>

class ParticleSystem;

class GlParticlePass {
public:
    explicit GlParticlePass(GlDrawListPass& quads);

    // `right` and `up` are the camera's axes in world space.
    void Draw(const glm::mat4& viewProjection, glm::vec3 right, glm::vec3 up,
              std::uint32_t cullingMask);

    int particlesDrawn = 0;

private:
    void BuildQuads(const ParticleSystem& system, glm::vec3 right, glm::vec3 up);

    GlDrawListPass& quads_;
    DrawList list_;
};
