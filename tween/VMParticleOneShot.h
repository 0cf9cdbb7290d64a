#pragma once

#include "engine/core/Ref.h"
#include "engine/particles/ParticleEffect.h"
#include "reactive/AViewModel.h"

namespace game {

// On each signal plays `fx` once at its object's world position and rotation, with the object's
// world scale, from the effect's pool.
class VMParticleOneShot : public AViewModel<ObservableChannel> {
public:
    engine::Ref<engine::ParticleEffect> fx;

    static void Describe(engine::TypeBuilder<VMParticleOneShot>& t);

protected:
    void OnSignal() override;
};

} // namespace game
