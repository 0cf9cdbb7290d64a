#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "engine/particles/ParticleEffect.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each signal the object pops up out of nothing: it jumps 2 units up, grows from zero with an
// overshoot while tilting 45 degrees about z over 1 s, falls back upright to where it was in
// 0.15 s, plays `fx` once where it lands and squashes for 0.3 s. A signal during a drop finishes
// that drop first, so the next one starts from the resting pose, not from mid-air.
class VMTweenDrop : public AViewModel<ObservableChannel> {
public:
    static constexpr float RiseSeconds = 1.0f;
    static constexpr float FallSeconds = 0.15f;
    static constexpr float Height = 2.0f;
    static constexpr float Tilt = 45.0f;
    engine::Ref<engine::ParticleEffect> fx;

    static void Describe(engine::TypeBuilder<VMTweenDrop>& t);

protected:
    void OnDestroy() override;
    void OnSignal() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
