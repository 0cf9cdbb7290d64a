#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

// One living particle, in world space.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.2f;
    glm::vec4 color{1.0f};
};

// A particle effect: plays for `duration` seconds of game time (then stops unless looping).
// While playing it emits particles from its object's position, upwards in a cone around the
// object's up axis; they fly, fall with `gravity`, shrink and fade over their lifetime. Stopping
// ends the emission; living particles finish their flight unless cleared. The renderer draws
// them; the game only plays, stops and reads it.
class ParticleEffect : public Component {
public:
    ParticleEffect() { EnableTicks(Tick::Update); }

    float duration = 1.0f; // seconds, the main duration
    bool loop = false;
    bool playOnEnable = false;
    glm::vec4 startColor{1.0f};
    float startSize = 0.2f;
    float startSpeed = 2.0f;
    int maxParticles = 32;
    // Seconds a particle lives.
    float startLifetime = 0.8f;
    // Downward acceleration in units per second squared.
    float gravity = 4.0f;
    // Half angle of the emission cone, degrees (90: a hemisphere).
    float spreadAngle = 35.0f;

    void Play();
    // Stops emitting; with clear, living particles vanish too.
    void Stop(bool clear = false);
    bool IsPlaying() const { return _playing; }
    // Seconds since Play.
    float Elapsed() const { return _elapsed; }
    const std::vector<Particle>& Particles() const { return _particles; }
    // Advances the particles by `deltaSeconds` (OnUpdate does, with the frame's scaled step).
    void Simulate(float deltaSeconds);

    // The enabled effects, for the renderer.
    static const ComponentRegistry<ParticleEffect>& All();
    static void Describe(TypeBuilder<ParticleEffect>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void Emit();
    float Random01();

    bool _playing = false;
    float _elapsed = 0.0f;
    float _emitCarry = 0.0f;
    uint32_t _seed = 0;
    std::vector<Particle> _particles;
    RegistrySlot _slot;
};

} // namespace engine
