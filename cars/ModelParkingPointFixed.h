#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "progression/ALevelNodeContent.h"
#include "tween/EZ.h"

namespace engine {
class SplinePath;
}

namespace game {

class ModelCar;

// A buildable spot where a serviced car drives in from the conveyor's end along enterPath, waits
// for its customer, and drives out along exitPath to be removed.
//   Empty --Drop--> Arriving --end of the path--> For sale --Sell--> Sold --Release--> Empty
class ModelParkingPointFixed : public ALevelNodeContent<> {
public:
    // Driving speeds along the paths, path lengths per second [Limits: > 0].
    float enterMultiplier = 10.0f;
    float exitMultiplier = 40.0f;
    engine::Ref<engine::SplinePath> enterPath;
    engine::Ref<engine::SplinePath> exitPath;

    // The car in the spot, from the start of its drive-in to the start of its drive-out.
    engine::Ref<ModelCar> Content;
    // The car has arrived and waits for its customer.
    engine::Transient<bool> CanPurchase;

    bool IsBuilt() { return Level() > 0; }
    bool IsEmpty() const;

    // The car drives in along enterPath (IsRide while it moves).
    void Drop(ModelCar& car);
    // The car drives out along exitPath and is removed at its end; the spot is empty at once.
    void Release();
    // The customer claims the car.
    void Sell();

    // Every active fixed spot.
    static ::game::Filter<ModelParkingPointFixed>& Filter();

    static void Describe(engine::TypeBuilder<ModelParkingPointFixed>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // A car still driving stops where it is (it is the level's to unload).
    void OnDestroy() override;

private:
    // Follows `path` for its length / `multiplier` seconds; `done` with the car at the end.
    void Drive(EZ& tween, ModelCar& car, engine::SplinePath* path, float multiplier, bool enter);

    engine::Transient<EZ> _enter;
    engine::Transient<EZ> _exit;
};

} // namespace game
