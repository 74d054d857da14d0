// The render components enabled in one run, and the seeds of its particle systems.
#pragma once

#include "platform/core/RuntimeService.h"

#include <cstdint>
#include <vector>

class Camera;
class Light;
class ParticleSystem;
class PointLight;
class Renderer;

// Installed on the runtime by the render layer. Cameras, renderers, lights and particle systems
// register here while enabled, each list in enable order, so that a run finds and draws only
// its own.
class RenderRegistry : public RuntimeService {
public:
    // The current runtime's; a runtime without the render layer stops the process here.
    static RenderRegistry& Current();

    std::vector<Camera*> cameras;
    std::vector<Renderer*> renderers;
    std::vector<Light*> lights;
    std::vector<PointLight*> pointLights;
    std::vector<ParticleSystem*> particleSystems;

    // Each particle system draws from its own generator, so particles never shift the game's
    // seeded random sequence; the seeds follow the order the systems wake in, from the start of
    // the run, so a seeded run repeats exactly, also after another run in the same process.
    std::uint32_t NextParticleSeed() { return 0x9e3779b9u * ++particleSeeds_; }

private:
    std::uint32_t particleSeeds_ = 0;
};
