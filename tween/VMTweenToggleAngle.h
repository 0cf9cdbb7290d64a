#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each value: clears its previous tween and turns the local Euler angles from where they are
// to `onTrue` or `onFalse` [degrees] over `duration`, overshooting slightly (back-out).
class VMTweenToggleAngle : public AViewModel<bool> {
public:
    float duration = EZ::DefaultDuration;
    glm::vec3 onTrue{0.0f};
    glm::vec3 onFalse{0.0f};

    static void Describe(engine::TypeBuilder<VMTweenToggleAngle>& t);

protected:
    void OnValue(const bool& value) override;
    void OnDestroy() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
