/*
 * Each signal spawns a separate tween of three steps: a full turn with a swelling scale, an
 * optional particle one-shot, then a squash. No handle is kept, so a later signal does not cancel
 * a running tween but starts another beside it.
 */
#include "tween/VMTweenBounceScaleRotate.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "foundation/PoolingUtils.h"
#include "tween/EZ.h"
#include "tween/VMTweenBounce.h"

GS_REGISTER_TYPE(game::VMTweenBounceScaleRotate)

namespace game {

void VMTweenBounceScaleRotate::Describe(engine::TypeBuilder<VMTweenBounceScaleRotate>& t) {
    t.Base<AViewModel<ObservableChannel>>().Field("fx", &VMTweenBounceScaleRotate::fx);
}

void VMTweenBounceScaleRotate::OnSignal() {
    // A handle to the view, not its object: the tween ends with whichever goes first.
    const engine::Ref<VMTweenBounceScaleRotate> self(this);
    const glm::vec3 start = GetTransform().LocalEulerAngles();
    const glm::vec3 end = start + glm::vec3(0.0f, 360.0f, 0.0f);
    EZ::Spawn()
        .Tween(TurnSeconds,
               [self, start, end](EZData d) {
                   engine::Transform& t = self->GetTransform();
                   // QuintOut does most of the turn early: at half time it is 1 - 0.03125 =
                   // 0.96875, so 348.75 of the 360 degrees are done.
                   t.SetLocalEulerAngles(start + (end - start) * std::clamp(d.QuintOut(), 0.0f, 1.0f));
                   // Peaks at 1.25 halfway and is back at 1 when the step ends.
                   t.SetLocalScale(glm::vec3(1.0f + d.Bounce()));
               })
        .Call([self, fx = fx](EZData) {
            if (engine::ParticleEffect* prefab = fx.Get())
                PoolingUtils::PlayOneShot(*prefab, self->GetTransform().Position());
        })
        .Tween(EZ::DefaultDuration,
               [self](EZData d) { self->GetTransform().SetLocalScale(VMTweenBounce::Squash(d.Bounce())); });
}

} // namespace game
