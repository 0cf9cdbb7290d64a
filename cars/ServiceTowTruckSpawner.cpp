/*
 * Takes tow trucks from the pool of a single template and builds each with that pool, which it
 * needs to go back later. A standard exception on the way ends as a null result, reported once per
 * component, so callers must check for null.
 */
#include "cars/ServiceTowTruckSpawner.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "cars/ModelTowTruck.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::ServiceTowTruckSpawner)

namespace game {

void ServiceTowTruckSpawner::Describe(engine::TypeBuilder<ServiceTowTruckSpawner>& t) {
    t.Field("prefab", &ServiceTowTruckSpawner::prefab);
}

void ServiceTowTruckSpawner::OnCreate() {
    Locator::Single<ITowTruckSpawner>().Attach(this);
}

void ServiceTowTruckSpawner::OnDestroy() {
    Locator::Single<ITowTruckSpawner>().Detach(this);
}

ModelTowTruck* ServiceTowTruckSpawner::Spawn() {
    try {
        // While the template is unset _pool stays null, so each call tries again and a template
        // set later still works. Once found, the pool is kept, and changing prefab has no further
        // effect here.
        if (!_pool) {
            ModelTowTruck* p = prefab.Get();
            if (!p) throw std::logic_error("not set");
            _pool = &PrefabPool<ModelTowTruck>::Instance(*p);
        }
        ModelTowTruck& truck = _pool->Spawn();
        truck.Build(_pool);
        return &truck;
    } catch (const std::exception& e) {
        // Said once; the runner keeps asking and the level plays on without trucks.
        if (!_reported)
            StationUtil::ReportField(*this, "prefab", std::string(e.what()) + "; no tow truck comes");
        _reported = true;
        return nullptr;
    }
}

} // namespace game
