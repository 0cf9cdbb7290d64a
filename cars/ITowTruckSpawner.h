#pragma once

namespace game {

class ModelTowTruck;

// Hands out tow trucks.
class ITowTruckSpawner {
public:
    virtual ~ITowTruckSpawner() = default;
    // A truck from the pool of the truck template, its pool set; null when none can be made.
    virtual ModelTowTruck* Spawn() = 0;
};

} // namespace game
