/*
 * Answers two queries over the fixed parking points in the filter: a built one that is empty, and
 * a built one that can be purchased. The out parameter is reset first, so it is null exactly when
 * the result is false.
 */
#include "cars/ServiceFixedCarParkingSystem.h"

#include "cars/ModelParkingPointFixed.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ServiceFixedCarParkingSystem)

namespace game {

void ServiceFixedCarParkingSystem::OnCreate() {
    Locator::Single<IFixedCarParkingSystem>().Attach(this);
}

void ServiceFixedCarParkingSystem::OnDestroy() {
    Locator::Single<IFixedCarParkingSystem>().Detach(this);
}

bool ServiceFixedCarParkingSystem::FindEmptySpot(ModelParkingPointFixed*& spot) {
    spot = nullptr;
    // The walk continues after a match; the !spot test keeps the first one, so filter order
    // decides between several.
    for (ModelParkingPointFixed* s : ModelParkingPointFixed::Filter())
        if (!spot && s->IsBuilt() && s->IsEmpty()) spot = s;
    return spot != nullptr;
}

bool ServiceFixedCarParkingSystem::FindPendingSpot(ModelParkingPointFixed*& spot) {
    spot = nullptr;
    for (ModelParkingPointFixed* s : ModelParkingPointFixed::Filter())
        if (!spot && s->IsBuilt() && s->CanPurchase) spot = s;
    return spot != nullptr;
}

} // namespace game
