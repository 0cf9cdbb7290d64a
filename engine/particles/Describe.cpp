// Scene fields of the particle effect.
#include "engine/particles/ParticleEffect.h"
#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(engine::ParticleEffect)

namespace engine {

// Each AtLeast(0) applies to the field named just before it, so a new field must not slip in
// between. Negative gravity is allowed and makes particles rise; spreadAngle has no limit here
// because Emit clamps it to 0 to 180.
void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("duration", &ParticleEffect::duration)
        .AtLeast(0)
        .Field("loop", &ParticleEffect::loop)
        .Field("playOnEnable", &ParticleEffect::playOnEnable)
        .Field("startColor", &ParticleEffect::startColor)
        .Field("startSize", &ParticleEffect::startSize)
        .AtLeast(0)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("maxParticles", &ParticleEffect::maxParticles)
        .AtLeast(0)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .AtLeast(0)
        .Field("gravity", &ParticleEffect::gravity)
        .Field("spreadAngle", &ParticleEffect::spreadAngle);
}

} // namespace engine
