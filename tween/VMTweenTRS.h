#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each signal: finishes the previous run at once, then for `duration` sets the local position,
// Euler rotation (degrees) and scale from nine curves of tween progress, in that order. Finishes
// its run at once when its object goes inactive. One tween, made with the view model.
class VMTweenTRS : public AViewModel<ObservableChannel> {
public:
    float duration = EZ::DefaultDuration;
    engine::AnimationCurve xPos = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve yPos = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve zPos = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve xRot = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve yRot = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve zRot = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve xScale = engine::AnimationCurve::Constant(1.0f);
    engine::AnimationCurve yScale = engine::AnimationCurve::Constant(1.0f);
    engine::AnimationCurve zScale = engine::AnimationCurve::Constant(1.0f);

    static void Describe(engine::TypeBuilder<VMTweenTRS>& t);

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnSignal() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
