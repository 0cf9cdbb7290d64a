#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A particle effect: plays for `duration` seconds of game time (then stops unless looping).
// The renderer draws its particles; the game only plays, stops and reads it.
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

    void Play();
    // Stops emitting; with clear, living particles vanish too.
    void Stop(bool clear = false);
    bool IsPlaying() const { return _playing; }
    // Seconds since Play.
    float Elapsed() const { return _elapsed; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    bool _playing = false;
    float _elapsed = 0.0f;
};

} // namespace engine
