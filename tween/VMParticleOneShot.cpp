/*
 * Answers each signal by starting a pooled one-shot of the effect, using the object's world
 * position, rotation and scale at that moment; with no effect set, the signal is ignored.
 */
#include "tween/VMParticleOneShot.h"

#include "engine/core/Object.h"
#include "foundation/PoolingUtils.h"

GS_REGISTER_TYPE(game::VMParticleOneShot)

namespace game {

void VMParticleOneShot::Describe(engine::TypeBuilder<VMParticleOneShot>& t) {
    t.Base<AViewModel<ObservableChannel>>().Field("fx", &VMParticleOneShot::fx);
}

void VMParticleOneShot::OnSignal() {
    engine::ParticleEffect* prefab = fx.Get();
    if (!prefab) return;
    const engine::Transform& t = GetTransform();
    engine::Spawn(PoolingUtils::PlayOneShot(*prefab, t.Position(), t.Rotation(), t.LossyScale()));
}

} // namespace game
