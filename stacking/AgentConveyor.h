#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"

namespace engine {
class Collider;
}

namespace game {

// A moving walkway: marked navigation agents inside its collider's box are pushed by `direction`
// every second.
class AgentConveyor : public engine::Component {
public:
    // The push per second, world units [(x, y, z)].
    glm::vec3 direction{1.0f, 0.0f, 0.0f};

    // The collider on this object, found on first use; null when there is none.
    engine::Collider* Collider();

    // Every enabled agent conveyor.
    static ::game::Filter<AgentConveyor>& Filter();

    static void Describe(engine::TypeBuilder<AgentConveyor>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Transient<engine::Ref<engine::Collider>> _collider;
};

} // namespace game
