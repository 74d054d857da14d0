// Sprays of camera-facing particles from a cone: sparks, smoke, a scanner beam. Simulated on
// scaled time in Update; the renderer draws the live particles.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <random>
#include <vector>

enum class ParticleBlend { Alpha, Additive };
enum class ParticleSpace { Local, World };
// Base: particles start on the cone's base disc. Volume: anywhere inside the cone up to its
// length, which makes a steady beam.
enum class ConeEmitFrom { Base, Volume };

template <> struct EnumNames<ParticleBlend> {
    static std::vector<std::pair<std::string, int>> Get() {
        return {{"Alpha", 0}, {"Additive", 1}};
    }
};
template <> struct EnumNames<ParticleSpace> {
    static std::vector<std::pair<std::string, int>> Get() { return {{"Local", 0}, {"World", 1}}; }
};
template <> struct EnumNames<ConeEmitFrom> {
    static std::vector<std::pair<std::string, int>> Get() { return {{"Base", 0}, {"Volume", 1}}; }
};

struct Particle {
    glm::vec3 position; // in the system's simulation space
    glm::vec3 velocity;
    glm::vec4 color;
    float size;
    float age;
    float lifetime;
};

class ParticleSystem : public Behaviour {
    REFLECT_COMPONENT(ParticleSystem)
public:
    // Starts emitting (again); live particles stay.
    void Play();
    // Stops emitting; the live particles finish their lives.
    void Stop();
    // Removes every live particle at once.
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // True while emitting or while particles are alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    int maxParticles() const { return maxParticles_; }
    const std::vector<Particle>& particles() const { return particles_; }

    glm::vec4 startColor() const { return startColor_; }
    void setStartColor(glm::vec4 color) { startColor_ = color; }
    float startSpeed() const { return startSpeed_; }
    void setStartSpeed(float speed) { startSpeed_ = speed; }
    float startLifetime() const { return startLifetime_; }
    void setStartLifetime(float seconds) { startLifetime_ = seconds; }
    float startSize() const { return startSize_; }
    void setStartSize(float size) { startSize_ = size; }
    float shapeLength() const { return shapeLength_; }
    void setShapeLength(float length) { shapeLength_ = length; }
    float emissionRate() const { return rateOverTime_; }
    void setEmissionRate(float perSecond) { rateOverTime_ = perSecond; }

    ParticleBlend blend() const { return blend_; }
    ParticleSpace simulationSpace() const { return simulationSpace_; }
    // Alpha falls to 0 over each particle's life.
    bool fadesOut() const { return fadeOut_; }
    // Drawn over whatever stands in front (a marker that must be seen through clothes).
    bool drawsOverScene() const { return drawOverScene_; }
    // Tints the particles and gives them its texture; nullptr draws soft round dots.
    const AssetRef<Material>& material() const { return material_; }

    // Takes the run's next particle seed (RenderRegistry).
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The systems on active objects whose switch is on, in the order they were enabled.
    static const std::vector<ParticleSystem*>& Enabled();

private:
    void Simulate(float dt);
    void EmitOne();

    bool playOnAwake_ = true;
    bool looping_ = true;
    float duration_ = 5.0f; // a system that does not loop stops emitting after this long
    float startLifetime_ = 5.0f;
    float startSpeed_ = 5.0f;
    float startSize_ = 1.0f;
    glm::vec4 startColor_{1.0f};
    float gravityModifier_ = 0.0f;
    float rateOverTime_ = 10.0f;
    std::int32_t burstCount_ = 0; // emitted at once when the system starts playing
    std::int32_t maxParticles_ = 1000;
    float shapeAngle_ = 25.0f; // degrees from the cone's axis (the local +z axis)
    float shapeRadius_ = 1.0f;
    float shapeLength_ = 5.0f;
    ConeEmitFrom emitFrom_ = ConeEmitFrom::Base;
    ParticleSpace simulationSpace_ = ParticleSpace::Local;
    ParticleBlend blend_ = ParticleBlend::Alpha;
    bool fadeOut_ = true;
    bool drawOverScene_ = false;
    AssetRef<Material> material_;

    bool emitting_ = false;
    float playTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::vector<Particle> particles_;
    std::minstd_rand random_;
};
