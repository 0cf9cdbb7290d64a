/*
 * Lists marked objects in a shared filter while they are enabled and moves them on request,
 * through their navigation agent if they have one.
 */
#include "stacking/ConveyorAgentComponent.h"

#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ConveyorAgentComponent)

namespace game {

::game::Filter<ConveyorAgentComponent>& ConveyorAgentComponent::Filter() {
    return Locator::Filter<ConveyorAgentComponent>();
}

glm::vec3 ConveyorAgentComponent::Position() const {
    return GetTransform().Position();
}

void ConveyorAgentComponent::Translate(const glm::vec3& direction) {
    // The search runs once and a miss is final: an agent added after the first call is not used,
    // and the transform is moved instead.
    if (!_looked) {
        _looked = true;
        _agent = GetComponent<engine::NavAgent>();
    }
    if (engine::NavAgent* agent = _agent.Get())
        agent->Move(direction);
    else
        GetTransform().SetPosition(GetTransform().Position() + direction);
}

void ConveyorAgentComponent::OnEnable() {
    Filter().Add(this);
}

void ConveyorAgentComponent::OnDisable() {
    Filter().Remove(this);
}

} // namespace game
