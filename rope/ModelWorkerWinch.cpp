/*
 * Chooses where the winch worker walks next from three facts: whether its holder has the rope,
 * whether the rope is out, and whether a car waits on its spot. The winch makes the actual pick-up
 * and hook-up once the holder is near enough.
 */
#include "rope/ModelWorkerWinch.h"

#include "cars/ModelCar.h"
#include "cars/ModelParkingPointUsed.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "rope/ModelNodedRope.h"
#include "rope/ModelWinch.h"
#include "rope/RopeHolderComponent.h"

GS_REGISTER_TYPE(game::ModelWorkerWinch)

namespace game {

void ModelWorkerWinch::Describe(engine::TypeBuilder<ModelWorkerWinch>& t) {
    t.Base<ModelWorker>()
        .Field("UsedCarParkingSystem", &ModelWorkerWinch::UsedCarParkingSystem)
        .Field("Winch", &ModelWorkerWinch::Winch);
}

RopeHolderComponent* ModelWorkerWinch::Holder() {
    if (!_ropeHolder.IsSet())
        _ropeHolder = engine::Ref<RopeHolderComponent>(GetComponentInChildren<RopeHolderComponent>(true));
    return _ropeHolder.Get();
}

engine::Transform* ModelWorkerWinch::GetTarget() {
    ModelWinch* winch = Winch.IsSet() ? Winch.Get() : Locator::Resolve<ModelWinch>();
    RopeHolderComponent* holder = Holder();
    ModelNodedRope* rope = winch ? winch->Rope() : nullptr;
    if (!holder || !rope) return nullptr;
    ModelParkingPointUsed* spot = UsedCarParkingSystem.Get();
    const bool holds = holder->Holds(*rope);
    // Checked first, so a worker with the rope in hand heads for a waiting car before anything
    // else.
    if (holds && spot && !spot->IsEmpty()) {
        ModelCar& car = *spot->Content.Get();
        engine::Object* anchor = car.ropeAnchor.Get();
        return anchor ? &anchor->GetTransform() : &car.GetTransform();
    }
    if (!holds && !rope->IsAttached()) return &winch->Transform();
    // Reached with the rope stowed only if the holder still has it and no car waits, for instance
    // after the winch retracted it outside the hold area.
    if (!rope->IsAttached()) holder->Detach(*rope);
    return nullptr;
}

} // namespace game
