#pragma once

#include "engine/core/Ref.h"
#include "engine/particles/ParticleEffect.h"
#include "reactive/AViewModel.h"

namespace game {

// On each signal: one full turn about the vertical axis over 0.5 s (quintic out) while the scale
// swells to 1.25 and back, then `fx` once at the object's position, then a 0.3 s squash. Every
// signal starts a tween of its own.
class VMTweenBounceScaleRotate : public AViewModel<ObservableChannel> {
public:
    static constexpr float TurnSeconds = 0.5f;
    engine::Ref<engine::ParticleEffect> fx;

    static void Describe(engine::TypeBuilder<VMTweenBounceScaleRotate>& t);

protected:
    void OnSignal() override;
};

} // namespace game
