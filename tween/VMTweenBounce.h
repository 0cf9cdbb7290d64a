#pragma once

#include <glm/vec3.hpp>

#include "reactive/AViewModel.h"

namespace game {

// On each signal of its channel, squashes its object for 0.3 s with strength bounce(p): a
// squash of strength b sets the local scale to (1 + b / 3, 1 - b / 2, 1 + b / 3). Every signal
// starts a tween of its own, so quick signals overlap (the later one's writes win).
class VMTweenBounce : public AViewModel<ObservableChannel> {
public:
    static glm::vec3 Squash(float strength) {
        return {1.0f + strength / 3.0f, 1.0f - strength / 2.0f, 1.0f + strength / 3.0f};
    }

    static void Describe(engine::TypeBuilder<VMTweenBounce>& t) { t.Base<AViewModel<ObservableChannel>>(); }

protected:
    void OnSignal() override;
};

} // namespace game
