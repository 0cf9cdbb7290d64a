#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWalkable.h"

namespace engine {

void NavWalkable::OnEnable() {
    GetWorld().System<NavSystem>().Add(*this);
}
void NavWalkable::OnDisable() {
    if (NavSystem* s = GetWorld().FindSystem<NavSystem>()) s->Remove(*this);
}

void NavObstacle::OnEnable() {
    GetWorld().System<NavSystem>().Add(*this);
}
void NavObstacle::OnDisable() {
    if (NavSystem* s = GetWorld().FindSystem<NavSystem>()) s->Remove(*this);
}

} // namespace engine
