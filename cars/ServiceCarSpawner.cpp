/*
 * Turns a car id into a pooled car: the database gives the template, the template selects its
 * pool, and the car taken from it is built with that pool. SpawnRandom only picks an id and then
 * goes through Spawn, so both return null on failure and callers must check for it.
 */
#include "cars/ServiceCarSpawner.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "cars/ICarDatabase.h"
#include "cars/ModelCar.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"

GS_REGISTER_TYPE(game::ServiceCarSpawner)

namespace game {

void ServiceCarSpawner::Describe(engine::TypeBuilder<ServiceCarSpawner>& t) {
    t.Field("carVariants", &ServiceCarSpawner::carVariants);
}

void ServiceCarSpawner::OnCreate() {
    Locator::Single<ICarSpawner>().Attach(this);
    _candidates.reserve(carVariants.size());
}

void ServiceCarSpawner::OnDestroy() {
    Locator::Single<ICarSpawner>().Detach(this);
}

ModelCar* ServiceCarSpawner::Spawn(CarId id) {
    ICarDatabase* database = Locator::Resolve<ICarDatabase>();
    try {
        // Thrown inside the try so that a missing database takes the same once-per-id report as a
        // missing template.
        if (!database) throw std::logic_error("no car database is attached");
        ModelCar& prefab = database->GetPrefab(id);
        PrefabPool<ModelCar>& pool = PrefabPool<ModelCar>::Instance(prefab);
        ModelCar& car = pool.Spawn();
        car.Build(&pool);
        return &car;
    } catch (const std::exception& e) {
        // A level whose variants name a car it cannot make still plays; whoever asked waits.
        // Reported once per id.
        for (CarId reported : _reported)
            if (reported == id) return nullptr;
        _reported.push_back(id);
        engine::LogError("ServiceCarSpawner on '" + GetObject().Name() + "': carVariants: " + e.what() +
                         "; no car is spawned");
        return nullptr;
    }
}

ModelCar* ServiceCarSpawner::SpawnRandom() {
    _candidates.clear();
    // With variants A, A, B and A drawn last, only B remains. If nothing remains, the draw falls
    // back to FirstCarDirty.
    for (CarId id : carVariants)
        if (id != lastCarId) _candidates.push_back(id);
    const CarId id = _candidates.empty() ? CarId::FirstCarDirty : Helper::GetRandomItem(_candidates);
    ModelCar* car = Spawn(id);
    // Recorded even when Spawn returned null, so the next draw leaves out the id that just failed.
    lastCarId = id;
    return car;
}

} // namespace game
