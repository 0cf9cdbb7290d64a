#pragma once

#include "cars/IFixedCarParkingSystem.h"
#include "engine/core/Component.h"

namespace game {

// Attached to the IFixedCarParkingSystem slot from creation to destruction.
class ServiceFixedCarParkingSystem : public engine::Component, public IFixedCarParkingSystem {
public:
    bool FindEmptySpot(ModelParkingPointFixed*& spot) override;
    bool FindPendingSpot(ModelParkingPointFixed*& spot) override;

    static void Describe(engine::TypeBuilder<ServiceFixedCarParkingSystem>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace game
