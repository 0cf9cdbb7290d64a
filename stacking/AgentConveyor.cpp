/*
 * Keeps a conveyor listed in a shared filter while it is enabled, and looks up its collider on
 * demand.
 */
#include "stacking/AgentConveyor.h"

#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::AgentConveyor)

namespace game {

void AgentConveyor::Describe(engine::TypeBuilder<AgentConveyor>& t) {
    t.Field("direction", &AgentConveyor::direction);
}

::game::Filter<AgentConveyor>& AgentConveyor::Filter() {
    return Locator::Filter<AgentConveyor>();
}

engine::Collider* AgentConveyor::Collider() {
    // A miss is not remembered: each call searches again until a collider is found.
    if (!_collider) _collider = GetComponent<engine::Collider>();
    return _collider.Get();
}

void AgentConveyor::OnEnable() {
    Filter().Add(this);
}

void AgentConveyor::OnDisable() {
    Filter().Remove(this);
}

} // namespace game
