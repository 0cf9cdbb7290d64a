#pragma once

#include "engine/anim/Gradient.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/render/Color.h"
#include "reactive/AViewModel.h"
#include "reactive/Signals.h"

namespace game {

// The view models of a particle effect on their own object.

// Plays the effect while the value differs from `invert`, stops it otherwise.
class VMParticleActive : public AViewModel<bool, engine::ParticleEffect> {
public:
    bool invert = false;
    static void Describe(engine::TypeBuilder<VMParticleActive>& t);

protected:
    void OnValue(const bool& value) override;
};

// Plays the effect when the value starts meeting `condition` by `mode`, stops it when it stops;
// a running effect is not restarted. A mode outside the three throws std::out_of_range.
class VMParticleActiveFloat : public AViewModel<float, engine::ParticleEffect> {
public:
    ComparsionMode mode = ComparsionMode::Exact;
    float condition = 0.0f;
    static void Describe(engine::TypeBuilder<VMParticleActiveFloat>& t);

protected:
    void OnValue(const float& value) override;
};

// Start colour of new particles = the value.
class VMParticleColor : public AViewModel<engine::Color, engine::ParticleEffect> {
public:
    static void Describe(engine::TypeBuilder<VMParticleColor>& t);

protected:
    void OnValue(const engine::Color& value) override;
};

// Start colour of new particles = `colorRange` at the value.
class VMParticleGradient : public AViewModel<float, engine::ParticleEffect> {
public:
    engine::Gradient colorRange;
    static void Describe(engine::TypeBuilder<VMParticleGradient>& t);

protected:
    void OnValue(const float& value) override;
};

} // namespace game
