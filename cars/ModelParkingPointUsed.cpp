/*
 * Keeps enabled used spots in a shared filter, which tow trucks walk to choose where to set a car
 * down.
 */
#include "cars/ModelParkingPointUsed.h"

#include "cars/ModelCar.h"
#include "cars/TowTruckPaths.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ModelParkingPointUsed)

namespace game {

void ModelParkingPointUsed::Describe(engine::TypeBuilder<ModelParkingPointUsed>& t) {
    t.Field("ropeAttachRadius", &ModelParkingPointUsed::ropeAttachRadius)
        .AtLeast(0)
        .Field("towTruckPaths", &ModelParkingPointUsed::towTruckPaths);
}

::game::Filter<ModelParkingPointUsed>& ModelParkingPointUsed::Filter() {
    return Locator::Filter<ModelParkingPointUsed>();
}

bool ModelParkingPointUsed::IsEmpty() const {
    // Goes by Content alone: a car whose reference was cleared but which still stands here does
    // not count, so ModelTowTruck checks for that separately with CarStandsOn.
    return !Content.IsAlive();
}

void ModelParkingPointUsed::OnEnable() {
    Filter().Add(this);
}

void ModelParkingPointUsed::OnDisable() {
    Filter().Remove(this);
}

} // namespace game
