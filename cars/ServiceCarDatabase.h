#pragma once

#include <map>

#include "cars/CarDefinition.h"
#include "cars/ICarDatabase.h"
#include "engine/core/Component.h"

namespace game {

// The car template of every id, filled in the scene. Attached to the ICarDatabase slot from
// creation to destruction.
class ServiceCarDatabase : public engine::Component, public ICarDatabase {
public:
    std::map<CarId, CarDefinition> Data;

    ModelCar& GetPrefab(CarId id) override;
    // Editor validation: every id gets an entry (without a template where it had none).
    void Validate();

    static void Describe(engine::TypeBuilder<ServiceCarDatabase>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace game
