/*
 * Scales the object towards one of two sizes whenever a bool value arrives, replacing the tween in
 * progress and starting from the scale it had reached.
 */
#include "tween/VMTweenToggleScale.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMTweenToggleScale)

namespace game {

void VMTweenToggleScale::Describe(engine::TypeBuilder<VMTweenToggleScale>& t) {
    t.Base<AViewModel<bool>>()
        .Field("duration", &VMTweenToggleScale::duration)
        .AtLeast(0)
        .Field("onTrue", &VMTweenToggleScale::onTrue)
        .Field("onFalse", &VMTweenToggleScale::onFalse);
}

void VMTweenToggleScale::OnValue(const bool& value) {
    _ez.Clear();
    if (!_ez) _ez = EZ::Spawn();
    const glm::vec3 start = GetTransform().LocalScale();
    const glm::vec3 end = value ? onTrue : onFalse;
    const engine::Ref<engine::Object> self(&GetObject());
    _ez.Tween(duration, [self, start, end](EZData d) {
        // The factor is not clamped, which gives the overshoot: from 1 to 2, a factor of 1.1 sets
        // 2.1.
        self->GetTransform().SetLocalScale(start + (end - start) * d.BackOut());
    });
}

void VMTweenToggleScale::OnDestroy() {
    _ez.Clear();
}

} // namespace game
