/*
 * Starts and stops a particle effect, or sets its start colour, from model values. The bool type
 * calls Play or Stop on every value, while the float type first asks whether the effect is playing
 * and acts only on a difference. The colour types write the start colour and leave playback alone.
 */
#include "reactive/VMParticle.h"

GS_REGISTER_TYPE(game::VMParticleActive)
GS_REGISTER_TYPE(game::VMParticleActiveFloat)
GS_REGISTER_TYPE(game::VMParticleColor)
GS_REGISTER_TYPE(game::VMParticleGradient)

namespace game {

void VMParticleActive::Describe(engine::TypeBuilder<VMParticleActive>& t) {
    t.Base<AViewModel<bool, engine::ParticleEffect>>().Field("invert", &VMParticleActive::invert);
}

void VMParticleActive::OnValue(const bool& value) {
    engine::ParticleEffect* fx = ComponentRef();
    if (!fx) return;
    // With `invert` true, a value of false plays and true stops.
    if (value != invert)
        fx->Play();
    else
        fx->Stop();
}

void VMParticleActiveFloat::Describe(engine::TypeBuilder<VMParticleActiveFloat>& t) {
    t.Base<AViewModel<float, engine::ParticleEffect>>()
        .Field("mode", &VMParticleActiveFloat::mode)
        .Field("condition", &VMParticleActiveFloat::condition);
}

void VMParticleActiveFloat::OnValue(const float& value) {
    // Compared before the component check, so a bad mode throws even on an object without an
    // effect.
    const bool pass = Compare(mode, value, condition);
    engine::ParticleEffect* fx = ComponentRef();
    if (!fx) return;
    // Passing values in a row call Play once while the effect keeps running; if it has ended by
    // itself, the next passing value plays it again.
    if (pass && !fx->IsPlaying())
        fx->Play();
    else if (!pass && fx->IsPlaying())
        fx->Stop();
}

void VMParticleColor::Describe(engine::TypeBuilder<VMParticleColor>& t) {
    t.Base<AViewModel<engine::Color, engine::ParticleEffect>>();
}

void VMParticleColor::OnValue(const engine::Color& value) {
    if (engine::ParticleEffect* fx = ComponentRef()) fx->startColor = value;
}

void VMParticleGradient::Describe(engine::TypeBuilder<VMParticleGradient>& t) {
    t.Base<AViewModel<float, engine::ParticleEffect>>().Field("colorRange", &VMParticleGradient::colorRange);
}

void VMParticleGradient::OnValue(const float& value) {
    if (engine::ParticleEffect* fx = ComponentRef()) fx->startColor = colorRange.Evaluate(value);
}

} // namespace game
