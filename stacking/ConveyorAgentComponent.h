#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"

namespace engine {
class NavAgent;
}

namespace game {

// Marks a navigation agent that agent conveyors push.
class ConveyorAgentComponent : public engine::Component {
public:
    glm::vec3 Position() const;
    // Moves the agent by `direction` at once (its object, when it has no agent).
    void Translate(const glm::vec3& direction);

    // Every enabled marked agent.
    static ::game::Filter<ConveyorAgentComponent>& Filter();

    static void Describe(engine::TypeBuilder<ConveyorAgentComponent>&) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Transient<engine::Ref<engine::NavAgent>> _agent;
    engine::Transient<bool> _looked;
};

} // namespace game
