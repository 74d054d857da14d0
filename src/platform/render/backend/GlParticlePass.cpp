/*
 * Draws the enabled particle systems as quads that face the camera. For each system the camera's
 * mask lets through, Draw has BuildQuads fill list_, sets the depth and blend state, and passes
 * the list to the shared quad pass. The list is reused, so each system must be drawn before the
 * next is built. Depth writes stay off throughout, so particles do not hide one another.
 */
#include "platform/render/backend/GlParticlePass.h"

#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/backend/GlApi.h"

#include <algorithm>

GlParticlePass::GlParticlePass(GlDrawListPass& quads) : quads_(quads) {}

void GlParticlePass::Draw(const glm::mat4& viewProjection, glm::vec3 right, glm::vec3 up,
                          std::uint32_t cullingMask, int perSystem) {
    particlesDrawn = 0;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (const ParticleSystem* system : ParticleSystem::Enabled()) {
        const int layer = system->gameObject()->layer();
        // The range test comes before the shift, which is undefined for a negative count or for 32
        // and more.
        if (system->particleCount() == 0 || layer < 0 || layer >= 32 ||
            (cullingMask & (1u << layer)) == 0) {
            continue;
        }
        const int built = BuildQuads(*system, right, up, perSystem);
        // Set either way for each system, as the one before may have switched the test off.
        if (system->drawsOverScene()) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
        }
        if (system->blend() == ParticleBlend::Additive) {
            // Adds light to the colour and leaves the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        const Material* material = system->material().get();
        const bool textured = material != nullptr && material->texture() != nullptr;
        quads_.DrawParticles(list_, viewProjection, !textured);
        particlesDrawn += built;
    }
    glEnable(GL_DEPTH_TEST);
    // Clearing the depth buffer obeys this mask too, so leaving it off would stop a later clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

int GlParticlePass::BuildQuads(const ParticleSystem& system, glm::vec3 right, glm::vec3 up,
                               int perSystem) {
    list_.Clear();
    // Room for the most the system can hold, so that a system still filling up does not grow
    // the lists frame after frame.
    const auto most = static_cast<std::size_t>(std::max(system.maxParticles(), 0));
    list_.vertices.reserve(most * 4);
    list_.indices.reserve(most * 6);
    const Material* material = system.material().get();
    const glm::vec4 tint = material != nullptr ? material->color() : glm::vec4(1.0f);
    const Texture* texture = material != nullptr ? material->texture().get() : nullptr;
    const bool local = system.simulationSpace() == ParticleSpace::Local;
    const glm::mat4 toWorld = local ? system.transform()->localToWorldMatrix() : glm::mat4(1.0f);
    const auto& particles = system.particles();
    const auto count = static_cast<std::int64_t>(particles.size());
    // A negative perSystem means no limit. With 0 the loop does not run, so the division by
    // `drawn` is never reached.
    const std::int64_t drawn = perSystem >= 0 ? std::min<std::int64_t>(count, perSystem) : count;
    for (std::int64_t k = 0; k < drawn; ++k) {
        // Spreads the picks over the whole list: 10 particles with a limit of 4 give indices 0, 2,
        // 5 and 7.
        const Particle& p = particles[static_cast<std::size_t>(k * count / drawn)];
        const glm::vec3 centre =
            local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
        glm::vec4 color = p.color * tint;
        if (system.fadesOut()) {
            // A particle aged 1 of a lifetime of 4 keeps three quarters of its alpha.
            color.a *= 1.0f - p.age / p.lifetime;
        }
        // The size is a full edge, so half goes each way; the system's transform moves the centre
        // but does not scale the quad.
        const glm::vec3 r = right * (p.size * 0.5f);
        const glm::vec3 u = up * (p.size * 0.5f);
        // Texture v counts from the image's top row, as in every draw list.
        list_.AddQuad({centre - r - u, {0, 1}, color}, {centre + r - u, {1, 1}, color},
                      {centre + r + u, {1, 0}, color}, {centre - r + u, {0, 0}, color}, texture);
    }
    return static_cast<int>(drawn);
}
