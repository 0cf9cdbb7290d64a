#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"

namespace game {

// While its flag is set, turns its object by `eulerStep` degrees about its own axes in every
// frame's late step: a fixed step per frame, not per second.
class VMToggleRotator : public AViewModel<bool> {
public:
    VMToggleRotator() { EnableTicks(engine::Tick::LateUpdate); }
    glm::vec3 eulerStep{0.0f, 2.0f, 0.0f};

    static void Describe(engine::TypeBuilder<VMToggleRotator>& t);

protected:
    void OnValue(const bool& value) override { _state = value; }
    void OnLateUpdate() override;

private:
    engine::Transient<bool> _state;
};

} // namespace game
