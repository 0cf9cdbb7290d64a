#include "cars/STowTruckStates.h"

#include <memory>

#include "cars/ModelTowTruck.h"
#include "cars/TowTruckPaths.h"
#include "engine/core/Time.h"
#include "engine/spline/SplinePath.h"

namespace game {

float PathRate(float speed, const engine::SplinePath& path, float& length) {
    length = path.Length();
    return length > 1e-6f ? speed / length : 0.0f;
}

namespace {
// The route's path, or null (Init let only whole routes through; a route edited since is not).
engine::SplinePath* PathOf(ModelTowTruck& truck, bool enter) {
    TowTruckPaths* paths = truck.Paths.Get();
    if (!paths) return nullptr;
    return enter ? paths->splineEnter.Get() : paths->splineExit.Get();
}
} // namespace

void STowTruckEnter::Enter() {
    ModelTowTruck& truck = Truck();
    Transform = &truck.GetTransform();
    engine::SplinePath* path = PathOf(truck, true);
    if (!path) return;
    _deltaMultiplier = PathRate(truck.speed, *path, _splineLength);
    truck.Evaluate(*path, _progress);
    truck.HoldCar();
}

void STowTruckEnter::LateTick() {
    ModelTowTruck& truck = Truck();
    engine::SplinePath* path = PathOf(truck, true);
    if (!path) return;
    if (_progress < 1.0f) {
        if (truck.Blocked(false)) return;
        _progress += engine::Time::Get().DeltaTime() * _deltaMultiplier;
        // A path without length is done at once.
        if (_deltaMultiplier <= 0.0f) _progress = 1.0f;
        truck.Evaluate(*path, _progress);
        truck.HoldCar();
        if (_progress < 1.0f) return;
    }
    // At the drop point: set the car down once a spot is free, else wait here with it.
    if (truck.NearestEmptySpot()) ChangeState<STowTruckUnload>();
}

void STowTruckUnload::Enter() {
    if (!Truck().StartHop()) ChangeState(std::make_unique<STowTruckEnter>(1.0f));
}

void STowTruckExit::Enter() {
    ModelTowTruck& truck = Truck();
    _progress = 0.0f;
    engine::SplinePath* path = PathOf(truck, false);
    if (!path) return;
    _deltaMultiplier = PathRate(truck.speed, *path, _splineLength);
    truck.Evaluate(*path, 0.0f);
}

void STowTruckExit::LateTick() {
    ModelTowTruck& truck = Truck();
    engine::SplinePath* path = PathOf(truck, false);
    if (!path) {
        truck.Remove();
        return;
    }
    if (truck.Blocked(true)) return;
    _progress += engine::Time::Get().DeltaTime() * _deltaMultiplier;
    if (_deltaMultiplier <= 0.0f) _progress = 1.0f;
    truck.Evaluate(*path, _progress);
    if (_progress >= 1.0f) truck.Remove();
}

} // namespace game
