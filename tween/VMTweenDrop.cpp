/*
 * Runs a drop as one chain of tween steps: rise, fall, effect, squash. OnSignal reads the resting
 * pose once and the steps capture it by value, so they work from fixed end points, not from the
 * moving transform. The handle is kept so that the next signal can finish this chain and OnDestroy
 * can clear it.
 */
#include "tween/VMTweenDrop.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "foundation/PoolingUtils.h"
#include "tween/EZ.h"
#include "tween/VMTweenBounce.h"

GS_REGISTER_TYPE(game::VMTweenDrop)

namespace game {

void VMTweenDrop::Describe(engine::TypeBuilder<VMTweenDrop>& t) {
    t.Base<AViewModel<ObservableChannel>>().Field("fx", &VMTweenDrop::fx);
}

void VMTweenDrop::OnDestroy() {
    _ez.Clear();
    AViewModel<ObservableChannel>::OnDestroy();
}

void VMTweenDrop::OnSignal() {
    // Must come before the pose is read below, or a signal in mid-drop would take a raised, tilted
    // pose as the resting one.
    _ez.Forward();
    // A handle to the view, not its object: the tween ends with whichever goes first.
    const engine::Ref<VMTweenDrop> self(this);
    engine::Transform& tr = GetTransform();
    const glm::vec3 startPos = tr.LocalPosition();
    const glm::vec3 startAngles = tr.LocalEulerAngles();
    const glm::vec3 raised = startPos + glm::vec3(0.0f, Height, 0.0f);
    const glm::vec3 tilted = startAngles + glm::vec3(0.0f, 0.0f, Tilt);
    tr.SetLocalPosition(raised);
    _ez = EZ::Spawn();
    _ez
        .Tween(RiseSeconds,
               [self, startPos, startAngles, raised, tilted](EZData d) {
                   engine::Transform& t = self->GetTransform();
                   t.SetLocalPosition(startPos + (raised - startPos) * std::clamp(d.QuintOut(), 0.0f, 1.0f));
                   t.SetLocalEulerAngles(startAngles + (tilted - startAngles) * std::clamp(d.QuadOut(), 0.0f, 1.0f));
                   // Left unclamped, unlike position and tilt, so the scale can pass 1 and come
                   // back.
                   t.SetLocalScale(glm::vec3(d.BackOut()));
               })
        .Tween(FallSeconds,
               [self, startPos, startAngles, raised, tilted](EZData d) {
                   const float f = std::clamp(d.QuadOut(), 0.0f, 1.0f);
                   engine::Transform& t = self->GetTransform();
                   // With a resting y of 1, raised is 3, and f = 0.5 gives 3 + (1 - 3) * 0.5 = 2.
                   t.SetLocalPosition(raised + (startPos - raised) * f);
                   t.SetLocalEulerAngles(tilted + (startAngles - tilted) * f);
               })
        .Call([self, fx = fx](EZData) {
            if (engine::ParticleEffect* prefab = fx.Get())
                PoolingUtils::PlayOneShot(*prefab, self->GetTransform().Position());
        })
        .Tween(EZ::DefaultDuration,
               [self](EZData d) { self->GetTransform().SetLocalScale(VMTweenBounce::Squash(d.Bounce())); });
}

} // namespace game
