/*
 * Drives the whole local transform from nine curves through one tween handle, spawned at creation
 * and reused by signals; disabling finishes the run and destruction clears it.
 */
#include "tween/VMTweenTRS.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMTweenTRS)

namespace game {

void VMTweenTRS::Describe(engine::TypeBuilder<VMTweenTRS>& t) {
    t.Base<AViewModel<ObservableChannel>>()
        .Field("duration", &VMTweenTRS::duration)
        .AtLeast(0)
        .Field("xPos", &VMTweenTRS::xPos)
        .Field("yPos", &VMTweenTRS::yPos)
        .Field("zPos", &VMTweenTRS::zPos)
        .Field("xRot", &VMTweenTRS::xRot)
        .Field("yRot", &VMTweenTRS::yRot)
        .Field("zRot", &VMTweenTRS::zRot)
        .Field("xScale", &VMTweenTRS::xScale)
        .Field("yScale", &VMTweenTRS::yScale)
        .Field("zScale", &VMTweenTRS::zScale);
}

void VMTweenTRS::OnCreate() {
    _ez = EZ::Spawn();
    AViewModel<ObservableChannel>::OnCreate();
}

void VMTweenTRS::OnDisable() {
    // Forward rather than Clear, so the object is left in the end pose of its curves, not partway.
    _ez.Forward();
}

void VMTweenTRS::OnDestroy() {
    _ez.Clear();
}

void VMTweenTRS::OnSignal() {
    _ez.Forward();
    const engine::Ref<VMTweenTRS> self(this);
    _ez.Tween(duration, [self](EZData d) {
        VMTweenTRS& v = *self;
        const float p = d.Linear;
        engine::Transform& t = v.GetTransform();
        // Curve values are absolute local values, not offsets from the current pose: with the
        // default curves a signal puts the object at its parent's origin, unrotated, at scale 1.
        t.SetLocalPosition({v.xPos.Evaluate(p), v.yPos.Evaluate(p), v.zPos.Evaluate(p)});
        t.SetLocalEulerAngles({v.xRot.Evaluate(p), v.yRot.Evaluate(p), v.zRot.Evaluate(p)});
        t.SetLocalScale({v.xScale.Evaluate(p), v.yScale.Evaluate(p), v.zScale.Evaluate(p)});
    });
}

} // namespace game
