/*
 * Runs a cone-shaped particle emitter on the CPU. Play resets the clock and emits the burst; after
 * that each Update ages and moves the live particles, then turns elapsed time into new ones
 * through EmitOne, which also serves direct Emit calls. Live particles sit unordered in one
 * vector, and emission stops on its own once a system that does not loop reaches its duration.
 * Enabling lists the system in the current RenderRegistry and disabling takes it out again.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/render/RenderRegistry.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace {
float Uniform(std::minstd_rand& random) {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}
} // namespace

// Only the settings are registered; the running state (clock, debt, live particles, generator) is
// not.
REFLECT_BEGIN(ParticleSystem, Behaviour) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake_);
    t.Field("looping", &ParticleSystem::looping_);
    t.Field("duration", &ParticleSystem::duration_);
    t.Field("startLifetime", &ParticleSystem::startLifetime_);
    t.Field("startSpeed", &ParticleSystem::startSpeed_);
    t.Field("startSize", &ParticleSystem::startSize_);
    t.Field("startColor", &ParticleSystem::startColor_);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier_);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime_);
    t.Field("burstCount", &ParticleSystem::burstCount_);
    t.Field("maxParticles", &ParticleSystem::maxParticles_);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle_);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius_);
    t.Field("shapeLength", &ParticleSystem::shapeLength_);
    t.Field("emitFrom", &ParticleSystem::emitFrom_);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace_);
    t.Field("blend", &ParticleSystem::blend_);
    t.Field("fadeOut", &ParticleSystem::fadeOut_);
    t.Field("drawOverScene", &ParticleSystem::drawOverScene_);
    t.Field("material", &ParticleSystem::material_);
    t.Method("Play", &ParticleSystem::Play);
    t.Method("Stop", &ParticleSystem::Stop);
    t.Method("Clear", &ParticleSystem::Clear);
    t.Method("Emit", &ParticleSystem::Emit);
}

const std::vector<ParticleSystem*>& ParticleSystem::Enabled() {
    return RenderRegistry::Current().particleSystems;
}

void ParticleSystem::Awake() {
    // Seeded before anything is emitted, since EmitOne draws from this generator; unseeded systems
    // would all share one default sequence.
    random_.seed(RenderRegistry::Current().NextParticleSeed());
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Current().particleSystems.push_back(this);
    if (playOnAwake_) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    // The registry holds plain pointers, so a disabled system must leave it. Its particles go too,
    // and enabling it again restarts emission only when playOnAwake_ is set.
    std::erase(RenderRegistry::Current().particleSystems, this);
    emitting_ = false;
    particles_.clear();
}

void ParticleSystem::Play() {
    // A second call while emitting neither repeats the burst nor restarts the clock; after Stop it
    // does both.
    if (emitting_) {
        return;
    }
    // Reserved once up front: a running system never allocates.
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles_, 0)));
    emitting_ = true;
    playTime_ = 0.0f;
    emitDebt_ = 0.0f;
    Emit(burstCount_);
}

void ParticleSystem::Stop() {
    emitting_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne();
    }
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    const glm::vec3 gravity(0.0f, -9.81f * gravityModifier_ * dt, 0.0f);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put after a removal, so the particle moved in from the back is still
            // aged in this same step.
            p = particles_.back(); // order does not matter; keeps removal O(1)
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting_) {
        return;
    }
    // New particles are added after the loop above, so they start at age 0 and first move in the
    // next step.
    playTime_ += dt;
    if (!looping_ && playTime_ >= duration_) {
        emitting_ = false;
        return;
    }
    // The fraction left over carries to later frames: at 10 per second a step of 0.25 s adds 2.5,
    // which emits 2 and keeps 0.5. Debt is spent even when EmitOne refuses, so a full system
    // builds up no backlog.
    emitDebt_ += rateOverTime_ * dt;
    while (emitDebt_ >= 1.0f) {
        emitDebt_ -= 1.0f;
        EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    // The signed comparison makes a negative maxParticles_ refuse everything, as 0 does.
    if (static_cast<std::int32_t>(particles_.size()) >= maxParticles_ || startLifetime_ <= 0.0f) {
        return;
    }
    // A point on the base disc (uniform over its area); the farther out, the more its direction
    // leans away from the axis, up to the cone's angle at the rim.
    const float around = Uniform(random_) * glm::two_pi<float>();
    // Area grows with the square of the radius, so the root evens out the density: a draw of 0.25
    // gives 0.5, putting a quarter of the particles within half the radius.
    const float outward = std::sqrt(Uniform(random_));
    // With no radius every particle starts at the centre, so the lean takes a draw of its own.
    const float lean =
        glm::radians(shapeAngle_) * (shapeRadius_ > 0.0f ? outward : Uniform(random_));
    const glm::vec3 radial(std::cos(around), std::sin(around), 0.0f);
    const glm::vec3 direction = radial * std::sin(lean) + glm::vec3(0, 0, std::cos(lean));
    glm::vec3 position = radial * (shapeRadius_ * outward);
    if (emitFrom_ == ConeEmitFrom::Volume) {
        position += direction * (shapeLength_ * Uniform(random_));
    }
    glm::vec3 velocity = direction * startSpeed_;
    if (simulationSpace_ == ParticleSpace::World) {
        // Converted once at birth, so world particles stay behind when the object moves. The w of
        // 1 applies the object's translation to the position; the w of 0 keeps it out of the
        // velocity.
        const glm::mat4 toWorld = transform()->localToWorldMatrix();
        position = glm::vec3(toWorld * glm::vec4(position, 1.0f));
        velocity = glm::vec3(toWorld * glm::vec4(velocity, 0.0f));
    }
    particles_.push_back({position, velocity, startColor_, startSize_, 0.0f, startLifetime_});
}
