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

    // `right` and `up` are the camera's axes in world space. Of a system with more than
    // `perSystem` particles (below 0: no limit) only that many are drawn, picked evenly across
    // it so that the effect keeps its shape and only thins out.
    void Draw(const glm::mat4& viewProjection, glm::vec3 right, glm::vec3 up,
              std::uint32_t cullingMask, int perSystem = -1);

    int particlesDrawn = 0;

private:
    // Returns how many particles it turned into quads.
    int BuildQuads(const ParticleSystem& system, glm::vec3 right, glm::vec3 up, int perSystem);

    GlDrawListPass& quads_;
    DrawList list_;
};
