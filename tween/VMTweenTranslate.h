#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each signal: finishes the previous run at once, then for `duration` sets the local position
// to (xCurve(p), yCurve(p), zCurve(p)). One tween, made with the view model.
class VMTweenTranslate : public AViewModel<ObservableChannel> {
public:
    float duration = EZ::DefaultDuration;
    engine::AnimationCurve xCurve = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve yCurve = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve zCurve = engine::AnimationCurve::Constant(0.0f);

    static void Describe(engine::TypeBuilder<VMTweenTranslate>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnSignal() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
