/*
 * Moves the object along three position curves through one tween handle, which is spawned at
 * creation, reused by signals and cleared on destruction.
 */
#include "tween/VMTweenTranslate.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMTweenTranslate)

namespace game {

void VMTweenTranslate::Describe(engine::TypeBuilder<VMTweenTranslate>& t) {
    t.Base<AViewModel<ObservableChannel>>()
        .Field("duration", &VMTweenTranslate::duration)
        .AtLeast(0)
        .Field("xCurve", &VMTweenTranslate::xCurve)
        .Field("yCurve", &VMTweenTranslate::yCurve)
        .Field("zCurve", &VMTweenTranslate::zCurve);
}

void VMTweenTranslate::OnCreate() {
    _ez = EZ::Spawn();
    AViewModel<ObservableChannel>::OnCreate();
}

void VMTweenTranslate::OnDestroy() {
    _ez.Clear();
}

void VMTweenTranslate::OnSignal() {
    _ez.Forward();
    const engine::Ref<VMTweenTranslate> self(this);
    _ez.Tween(duration, [self](EZData d) {
        VMTweenTranslate& v = *self;
        // The curves give the local position itself, not an offset from where the object stood, so
        // an axis left at its default curve is set to 0.
        v.GetTransform().SetLocalPosition(
            {v.xCurve.Evaluate(d.Linear), v.yCurve.Evaluate(d.Linear), v.zCurve.Evaluate(d.Linear)});
    });
}

} // namespace game
