#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each signal: finishes the previous run at once, then for `duration` sets the local scale to
// (xCurve(p), yCurve(p), zCurve(p)) for tween progress p. One tween, made with the view model.
class VMTweenScale : public AViewModel<ObservableChannel> {
public:
    float duration = EZ::DefaultDuration;
    engine::AnimationCurve xCurve = engine::AnimationCurve::Constant(1.0f);
    engine::AnimationCurve yCurve = engine::AnimationCurve::Constant(1.0f);
    engine::AnimationCurve zCurve = engine::AnimationCurve::Constant(1.0f);

    static void Describe(engine::TypeBuilder<VMTweenScale>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnSignal() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
