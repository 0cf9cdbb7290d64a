#pragma once

#include "cars/CarId.h"

namespace game {

class ModelCar;

// Car templates by id.
class ICarDatabase {
public:
    virtual ~ICarDatabase() = default;
    // The template stored for `id`; throws std::out_of_range when `id` has no entry or its entry
    // names no template.
    virtual ModelCar& GetPrefab(CarId id) = 0;
};

} // namespace game
