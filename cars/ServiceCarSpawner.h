#pragma once

#include <vector>

#include "cars/ICarSpawner.h"
#include "engine/core/Component.h"
#include "engine/core/Transient.h"

namespace game {

// Hands out cars from one pool per template, reaching the car database at each spawn. Attached
// to the ICarSpawner slot from creation to destruction.
class ServiceCarSpawner : public engine::Component, public ICarSpawner {
public:
    // The ids random spawns draw from; an id listed twice is drawn twice as often.
    std::vector<CarId> carVariants;
    // The id of the last random spawn.
    engine::Transient<CarId> lastCarId;

    ModelCar* Spawn(CarId id) override;
    ModelCar* SpawnRandom() override;

    static void Describe(engine::TypeBuilder<ServiceCarSpawner>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // Candidates of the current draw, kept so that drawing allocates nothing.
    engine::Transient<std::vector<CarId>> _candidates;
    engine::Transient<std::vector<CarId>> _reported;
};

} // namespace game
