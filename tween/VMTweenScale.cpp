/*
 * Drives the local scale from three curves through one tween handle, which is spawned at creation
 * and reused by signals.
 */
#include "tween/VMTweenScale.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMTweenScale)

namespace game {

void VMTweenScale::Describe(engine::TypeBuilder<VMTweenScale>& t) {
    t.Base<AViewModel<ObservableChannel>>()
        .Field("duration", &VMTweenScale::duration)
        .AtLeast(0)
        .Field("xCurve", &VMTweenScale::xCurve)
        .Field("yCurve", &VMTweenScale::yCurve)
        .Field("zCurve", &VMTweenScale::zCurve);
}

void VMTweenScale::OnCreate() {
    _ez = EZ::Spawn();
    AViewModel<ObservableChannel>::OnCreate();
}

void VMTweenScale::OnDestroy() {
    _ez.Clear();
}

void VMTweenScale::OnSignal() {
    _ez.Forward();
    const engine::Ref<VMTweenScale> self(this);
    // The duration is read once per signal, but the curves are read through the view model at each
    // step, so a curve changed during a run takes effect at once.
    _ez.Tween(duration, [self](EZData d) {
        VMTweenScale& v = *self;
        v.GetTransform().SetLocalScale(
            {v.xCurve.Evaluate(d.Linear), v.yCurve.Evaluate(d.Linear), v.zCurve.Evaluate(d.Linear)});
    });
}

} // namespace game
