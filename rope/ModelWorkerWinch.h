#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "service_points/ModelWorker.h"

namespace game {

class ModelParkingPointUsed;
class ModelWinch;
class RopeHolderComponent;

// The hand that works the winch: fetches the rope end from the winch, carries it to the car on
// its used spot, and waits there until the next car comes.
class ModelWorkerWinch : public ModelWorker {
public:
    engine::Ref<ModelParkingPointUsed> UsedCarParkingSystem;
    // The winch it works; the level's winch when not set.
    engine::Ref<ModelWinch> Winch;

    // The car's rope anchor while carrying the rope to a waiting car; the winch while the rope
    // is stowed and not held; else none (and a stowed rope is let go).
    engine::Transform* GetTarget() override;

    // The holder on this object or below it, cached; null without one.
    RopeHolderComponent* Holder();

    static void Describe(engine::TypeBuilder<ModelWorkerWinch>& t);

private:
    engine::Transient<engine::Ref<RopeHolderComponent>> _ropeHolder;
};

} // namespace game
