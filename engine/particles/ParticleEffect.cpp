#include "engine/particles/ParticleEffect.h"

#include "engine/core/Time.h"

namespace engine {

void ParticleEffect::Play() {
    _playing = true;
    _elapsed = 0.0f;
}

void ParticleEffect::Stop(bool clear) {
    _playing = false;
    if (clear) _elapsed = 0.0f;
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() { Stop(true); }

void ParticleEffect::OnUpdate() {
    if (!_playing) return;
    _elapsed += Time::Get().DeltaTime();
    if (!loop && _elapsed >= duration) _playing = false;
}

} // namespace engine
