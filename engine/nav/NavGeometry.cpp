#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWalkable.h"

namespace engine {

void NavWalkable::OnEnable() {
    NavSystem::For(GetWorld()).Add(*this);
}
void NavWalkable::OnDisable() {
    if (NavSystem* s = NavSystem::Find(GetWorld())) s->Remove(*this);
}

void NavObstacle::OnEnable() {
    NavSystem::For(GetWorld()).Add(*this);
}
void NavObstacle::OnDisable() {
    if (NavSystem* s = NavSystem::Find(GetWorld())) s->Remove(*this);
}

} // namespace engine
