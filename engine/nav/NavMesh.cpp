/*
 * Answers mesh queries by forwarding them to the current World's NavSystem; without a World or a
 * system the answers are false or 0.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace engine {

namespace {
NavSystem* CurrentSystem() {
    World* w = World::CurrentOrNull();
    return w ? w->FindSystem<NavSystem>() : nullptr;
}
} // namespace

bool NavMesh::SamplePosition(const glm::vec3& point, float maxDistance, NavHit* hit) {
    // Cleared first, so the caller reads no stale hit when there is no system.
    if (hit) *hit = NavHit{};
    const NavSystem* s = CurrentSystem();
    return s && s->SamplePosition(point, maxDistance, hit);
}

bool NavMesh::HasData() {
    return PolygonCount() > 0;
}

bool NavMesh::IsBuilding() {
    const NavSystem* s = CurrentSystem();
    return s && s->IsBuilding();
}

int NavMesh::PolygonCount() {
    const NavSystem* s = CurrentSystem();
    return s ? s->PolygonCount() : 0;
}

} // namespace engine
