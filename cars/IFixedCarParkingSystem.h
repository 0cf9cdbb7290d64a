#pragma once

namespace game {

class ModelParkingPointFixed;

// Finds fixed parking spots, in the spots' filter order.
class IFixedCarParkingSystem {
public:
    virtual ~IFixedCarParkingSystem() = default;
    // The first spot that is built and empty; false and null when there is none.
    virtual bool FindEmptySpot(ModelParkingPointFixed*& spot) = 0;
    // The first spot that is built and has a car for sale; false and null when there is none.
    virtual bool FindPendingSpot(ModelParkingPointFixed*& spot) = 0;
};

} // namespace game
