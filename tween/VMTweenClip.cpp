/*
 * Plays a clip on the object by sampling it from a tween callback, through one handle that is
 * spawned at creation, reused by signals and cleared on destruction.
 */
#include "tween/VMTweenClip.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMTweenClip)

namespace game {

void VMTweenClip::Describe(engine::TypeBuilder<VMTweenClip>& t) {
    t.Base<AViewModel<ObservableChannel>>().Field("clip", &VMTweenClip::clip);
}

void VMTweenClip::OnCreate() {
    _ez = EZ::Spawn();
    AViewModel<ObservableChannel>::OnCreate();
}

void VMTweenClip::OnDestroy() {
    _ez.Clear();
}

void VMTweenClip::OnSignal() {
    _ez.Forward();
    const engine::Ref<VMTweenClip> self(this);
    _ez.Tween(clip.length, [self](EZData d) {
        VMTweenClip& v = *self;
        // The sample time is elapsed time, not 0 to 1 progress.
        v.clip.SampleAnimation(v.GetObject(), d.Time);
    });
}

} // namespace game
