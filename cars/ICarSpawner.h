#pragma once

#include "cars/CarId.h"

namespace game {

class ModelCar;

// Hands out pooled cars. Neither call initialises the car: whoever puts it into play calls Init.
// A template that cannot be had (no entry, no template) is reported, naming the spawner and the
// id, and the call answers null: the caller tries again later.
class ICarSpawner {
public:
    virtual ~ICarSpawner() = default;
    // A car of that template, from the template's pool.
    virtual ModelCar* Spawn(CarId id) = 0;
    // A car of a random id from the spawner's variants, never the same id twice in a row.
    virtual ModelCar* SpawnRandom() = 0;
};

} // namespace game
