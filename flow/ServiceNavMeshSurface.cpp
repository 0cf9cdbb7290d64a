/*
 * Collects requests for a new walkable area and starts one background update for them from a tick
 * before the frame's update. OnCreate finds or adds the surface and requests the first mesh
 * directly, outside the count of updates.
 */
#include "flow/ServiceNavMeshSurface.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

GS_REGISTER_TYPE(game::ServiceNavMeshSurface)

namespace game {

void ServiceNavMeshSurface::OnCreate() {
    Locator::Single<INavMeshSurface>().Attach(this);
    _surface = GetComponent<engine::NavSurface>();
    if (!_surface) _surface = &GetObject().AddComponent<engine::NavSurface>();
    // The first mesh is built in the background; the level load waits for it behind the splash.
    if (!_surface->IsBuilding() && _surface->BuildCount() == 0) _surface->RequestUpdate();
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceNavMeshSurface::Tick>(this), _tick);
}

void ServiceNavMeshSurface::OnDestroy() {
    Locator::Single<INavMeshSurface>().Detach(this);
}

void ServiceNavMeshSurface::Tick() {
    // Keeps falling while idle, so a request after a quiet second is served on the next tick.
    _timeout -= engine::Time::Get().DeltaTime();
    if (_timeout > 0.0f || !_dirty) return;
    _timeout = 1.0f;
    if (_surface) _surface->RequestUpdate();
    ++_updatesStarted;
    _dirty = false;
}

} // namespace game
