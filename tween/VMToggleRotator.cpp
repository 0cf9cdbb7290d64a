/*
 * Adds one small turn per late update while the flag is set.
 */
#include "tween/VMToggleRotator.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMToggleRotator)

namespace game {

void VMToggleRotator::Describe(engine::TypeBuilder<VMToggleRotator>& t) {
    t.Base<AViewModel<bool>>().Field("eulerStep", &VMToggleRotator::eulerStep);
}

void VMToggleRotator::OnLateUpdate() {
    if (!_state) return;
    engine::Transform& t = GetTransform();
    // Multiplying on the right turns about the object's own axes.
    t.SetLocalRotation(t.LocalRotation() * engine::EulerToQuat(eulerStep));
}

} // namespace game
