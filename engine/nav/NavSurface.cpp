/*
 * Forwards a surface's calls to its World's NavSystem, which keeps the builds, the counters and
 * the choice of the surface in charge. On a surface that is not active and enabled they return
 * false or 0, or do nothing.
 */
#include "engine/nav/NavSurface.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace engine {

void NavSurface::OnEnable() {
    NavSystem& system = GetWorld().System<NavSystem>();
    // False means that another surface is in charge; the system itself requests the build when
    // this one's turn comes.
    if (system.Add(*this)) system.RequestUpdate(*this);
}

void NavSurface::OnDisable() {
    if (NavSystem* s = GetWorld().FindSystem<NavSystem>()) s->Remove(*this);
}

bool NavSurface::BuildNow() {
    NavSystem* s = IsActiveAndEnabled() ? GetWorld().FindSystem<NavSystem>() : nullptr;
    return s && s->BuildNow(*this);
}

void NavSurface::RequestUpdate() {
    if (NavSystem* s = IsActiveAndEnabled() ? GetWorld().FindSystem<NavSystem>() : nullptr)
        s->RequestUpdate(*this);
}

bool NavSurface::IsBuilding() const {
    NavSystem* s = IsActiveAndEnabled() ? GetWorld().FindSystem<NavSystem>() : nullptr;
    return s && s->IsBuilding(*this);
}

uint32_t NavSurface::TilesBuilt() const {
    NavSystem* s = IsActiveAndEnabled() ? GetWorld().FindSystem<NavSystem>() : nullptr;
    return s ? s->TilesBuilt(*this) : 0;
}

uint32_t NavSurface::BuildCount() const {
    NavSystem* s = IsActiveAndEnabled() ? GetWorld().FindSystem<NavSystem>() : nullptr;
    return s ? s->BuildCount(*this) : 0;
}

Task<void> NavSurface::UpdateAsync() {
    RequestUpdate();
    // Only the handle crosses the wait: the surface may be gone when it ends.
    const Ref<NavSurface> self(this);
    // A surface that is gone or disabled counts as not building, which ends the wait.
    auto done = [self] {
        const NavSurface* s = self.Get();
        return !s || !s->IsBuilding();
    };
    co_await WaitUntil(done);
}

} // namespace engine
