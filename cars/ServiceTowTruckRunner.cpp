/*
 * Polls the used parking spots in each late update, sends out a truck when one is wanted, and then
 * steps the trucks in play. The spawner supplies the truck and Init hands it the route; from there
 * its own LateTick drives it.
 */
#include "cars/ServiceTowTruckRunner.h"

#include "cars/ITowTruckSpawner.h"
#include "cars/ModelParkingPointUsed.h"
#include "cars/ModelTowTruck.h"
#include "cars/TowTruckPaths.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "stacking/IServicePoint.h"

GS_REGISTER_TYPE(game::ServiceTowTruckRunner)

namespace game {

ServiceTowTruckRunner::ServiceTowTruckRunner() {
    EnableTicks(engine::Tick::LateUpdate);
}

void ServiceTowTruckRunner::Describe(engine::TypeBuilder<ServiceTowTruckRunner>& t) {
    t.Field("maxCount", &ServiceTowTruckRunner::maxCount)
        .AtLeast(0)
        .Field("spawnTimeout", &ServiceTowTruckRunner::spawnTimeout)
        .AtLeast(0);
}

bool ServiceTowTruckRunner::CanTakeCars() {
    for (IServicePoint* point : ModelTowTruck::ServicePoints().Items())
        if (point->IsConveyorReady()) return true;
    return false;
}

void ServiceTowTruckRunner::OnLateUpdate() {
    ModelParkingPointUsed* empty = nullptr;
    for (ModelParkingPointUsed* spot : ModelParkingPointUsed::Filter())
        if (!empty && spot->IsEmpty()) empty = spot;
    TowTruckPaths* route = empty ? empty->towTruckPaths.Get() : nullptr;
    // Without a route the timer keeps its value, so the countdown later resumes where it stopped.
    if (route) {
        _timer -= engine::Time::Get().DeltaTime();
        if (_timer <= 0.0f) {
            // Time past zero is dropped: at -0.01 with a timeout of 5, the next attempt is 5 s
            // away, not 4.99.
            _timer = spawnTimeout;
            if (ModelTowTruck::Filter().Count() < maxCount && CanTakeCars())
                if (ITowTruckSpawner* spawner = Locator::Resolve<ITowTruckSpawner>())
                    if (ModelTowTruck* truck = spawner->Spawn()) truck->Init(*route);
        }
    }
    // A truck that finishes its exit path removes itself during this walk, so the filter must
    // allow members to leave while it is iterated.
    for (ModelTowTruck* truck : ModelTowTruck::Filter())
        truck->LateTick();
}

} // namespace game
