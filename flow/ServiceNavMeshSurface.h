#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/nav/NavSurface.h"
#include "progression/INavMeshSurface.h"

namespace game {

// Rebuilds the walkable area when asked, at most once per second of game time.
class ServiceNavMeshSurface : public engine::Component, public INavMeshSurface {
public:
    void SetDirty() override { _dirty = true; }
    // Background updates started so far.
    int UpdatesStarted() const { return _updatesStarted; }

    static void Describe(engine::TypeBuilder<ServiceNavMeshSurface>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();

    float _timeout = 0.0f;
    bool _dirty = false;
    int _updatesStarted = 0;
    engine::Ref<engine::NavSurface> _surface;
    engine::Subscription _tick;
};

} // namespace game
