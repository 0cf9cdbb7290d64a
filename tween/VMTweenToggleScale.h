#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each value: clears its previous tween and turns the local scale from what it is
// to `onTrue` or `onFalse` over `duration`, overshooting slightly (back-out).
class VMTweenToggleScale : public AViewModel<bool> {
public:
    float duration = EZ::DefaultDuration;
    glm::vec3 onTrue{1.0f};
    glm::vec3 onFalse{1.0f};

    static void Describe(engine::TypeBuilder<VMTweenToggleScale>& t);

protected:
    void OnValue(const bool& value) override;
    void OnDestroy() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
