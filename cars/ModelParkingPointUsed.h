#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/Filter.h"

namespace game {

class ModelCar;
class TowTruckPaths;

// Where a tow truck sets a broken car down and the winch picks it up. The tow truck sets Content,
// the winch clears it.
class ModelParkingPointUsed : public engine::Component {
public:
    // How close the winch rope's end must come to hook the car [Limits: >= 0].
    float ropeAttachRadius = 3.0f;
    // The route of the tow trucks that serve this spot; without one, none is sent for it.
    engine::Ref<TowTruckPaths> towTruckPaths;
    engine::Ref<ModelCar> Content;

    bool IsEmpty() const;

    // Every active used spot.
    static ::game::Filter<ModelParkingPointUsed>& Filter();

    static void Describe(engine::TypeBuilder<ModelParkingPointUsed>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
