/*
 * Turns the object towards one of two angle sets whenever a bool value arrives, replacing the turn
 * in progress.
 */
#include "tween/VMTweenToggleAngle.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMTweenToggleAngle)

namespace game {

void VMTweenToggleAngle::Describe(engine::TypeBuilder<VMTweenToggleAngle>& t) {
    t.Base<AViewModel<bool>>()
        .Field("duration", &VMTweenToggleAngle::duration)
        .AtLeast(0)
        .Field("onTrue", &VMTweenToggleAngle::onTrue)
        .Field("onFalse", &VMTweenToggleAngle::onFalse);
}

void VMTweenToggleAngle::OnValue(const bool& value) {
    _ez.Clear();
    if (!_ez) _ez = EZ::Spawn();
    // Read after the old tween is cleared, so a value arriving mid-turn carries on from the
    // current angles.
    const glm::vec3 start = GetTransform().LocalEulerAngles();
    const glm::vec3 end = value ? onTrue : onFalse;
    const engine::Ref<engine::Object> self(&GetObject());
    _ez.Tween(duration, [self, start, end](EZData d) {
        // Plain interpolation per axis, not the shortest way round: 350 to 10 turns back through
        // 340 degrees.
        self->GetTransform().SetLocalEulerAngles(start + (end - start) * d.BackOut());
    });
}

void VMTweenToggleAngle::OnDestroy() {
    _ez.Clear();
}

} // namespace game
