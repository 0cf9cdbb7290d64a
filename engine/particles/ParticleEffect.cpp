/*
 * Keeps a pool of particles per effect and advances it once a frame: OnUpdate passes the time step
 * to Simulate, which moves and expires the living particles, then emits new ones while playing.
 * Play and Stop mainly switch emission, so particles in flight still move after it ends.
 */
#include "engine/particles/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
ComponentRegistry<ParticleEffect>& Registry() {
    static ComponentRegistry<ParticleEffect> r;
    return r;
}
} // namespace

const ComponentRegistry<ParticleEffect>& ParticleEffect::All() {
    return Registry();
}

void ParticleEffect::Play() {
    _playing = true;
    _elapsed = 0.0f;
    _emitCarry = 1.0f; // the first particle leaves at once
}

void ParticleEffect::Stop(bool clear) {
    _playing = false;
    if (clear) {
        _elapsed = 0.0f;
        _particles.clear();
    }
}

void ParticleEffect::OnEnable() {
    Registry().Add(*this);
    if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() {
    // Updates end with disabling, so particles left here would reappear frozen in place on the
    // next enable.
    Stop(true);
    Registry().Remove(*this);
}

void ParticleEffect::OnUpdate() {
    Simulate(Time::Get().DeltaTime());
}

float ParticleEffect::Random01() {
    // Zero marks an unseeded generator, since xorshift can never leave that state; the handle
    // index gives effects different sequences.
    if (_seed == 0) _seed = 0x9e3779b9u ^ (GetHandle().index * 2654435761u) ^ 1u;
    _seed ^= _seed << 13;
    _seed ^= _seed >> 17;
    _seed ^= _seed << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return float(_seed >> 8) * (1.0f / 16777216.0f);
}

void ParticleEffect::Emit() {
    if (int(_particles.size()) >= std::max(0, maxParticles)) return;
    const Transform& t = GetTransform();
    const float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * 3.14159265f / 180.0f;
    // A direction in the cone around up: uniform angle around, random tilt within the spread.
    const float around = Random01() * 6.2831853f;
    // Drawing the cosine evenly spreads directions evenly over the cone's cap: with a spread of
    // 90, a draw of 0.5 tilts by 60 degrees.
    const float tilt = std::acos(1.0f - Random01() * (1.0f - std::cos(spread)));
    const glm::vec3 local(std::sin(tilt) * std::cos(around), std::cos(tilt),
                          std::sin(tilt) * std::sin(around));
    const glm::vec3 dir = t.TransformDirection(local);
    Particle p;
    p.position = t.Position();
    p.velocity = dir * startSpeed * (0.6f + 0.4f * Random01());
    p.lifetime = std::max(0.05f, startLifetime * (0.75f + 0.25f * Random01()));
    p.size = startSize * t.LossyScale().x;
    p.color = startColor;
    _particles.push_back(p);
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission, so their places can be refilled in this same step.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!_playing) return;
    // Emission keeps the pool about full over a particle's lifetime.
    const float rate = float(std::max(0, maxParticles)) / std::max(0.05f, startLifetime);
    // The fraction carries over, so the rate holds at any frame rate: 32 particles over 0.8 s is
    // 40 a second, one per 0.025 s step.
    _emitCarry += rate * dt;
    while (_emitCarry >= 1.0f) {
        _emitCarry -= 1.0f;
        Emit();
    }
    _elapsed += dt;
    if (!loop && _elapsed >= duration) _playing = false;
}

} // namespace engine
