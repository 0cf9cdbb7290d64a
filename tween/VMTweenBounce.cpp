#include "tween/VMTweenBounce.h"

#include "engine/core/Object.h"
#include "tween/EZ.h"

GS_REGISTER_TYPE(game::VMTweenBounce)

namespace game {

void VMTweenBounce::OnSignal() {
    // A destroyed view (or object) ends its tween: the dead handle throws inside the step.
    EZ::Spawn().Tween(EZ::DefaultDuration, [self = engine::Ref<VMTweenBounce>(this)](EZData d) {
        self->GetTransform().SetLocalScale(Squash(d.Bounce()));
    });
}

} // namespace game
