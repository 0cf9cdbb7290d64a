#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "progression/ALevelNodeContent.h"
#include "progression/LevelDataRecords.h"
#include "tween/EZ.h"

namespace engine {
class Collider;
class Transform;
} // namespace engine

namespace game {

class ModelCar;
class ModelConveyor;
class ModelNodedRope;
class RopeHolderComponent;

// The station that brings broken cars in from the yard. A carrier picks up the rope end near
// the winch and walks it, staying inside the winch's hold area, to a car on a used spot; the
// rope hooks the car, the winch drags it towards itself at the level's speed and, once it has
// reached the conveyor's line, sets it on the conveyor and retracts the rope. Each late frame
// exactly one step runs: drag the hooked car, else wait for a hook-up while the rope is out,
// else wait for a pick-up.
class ModelWinch : public ALevelNodeContent<WinchLevelData> {
public:
    // Ground distance from the stowed rope end within which a carrier picks it up [Limits: >= 0].
    float pickRadius = 2.0f;
    // A dragged car whose z is within this of the conveyor's has arrived [Limits: >= 0].
    float winchPresize = 3.0f;
    engine::Ref<ModelConveyor> Conveyor;

    ModelWinch() { EnableTicks(engine::Tick::LateUpdate); }

    // The car being dragged, or null.
    ModelCar* Car() const { return _car.Get(); }
    // The carrier that picked the rope up last, or null.
    RopeHolderComponent* Holder() const { return _holder.Get(); }
    // The first rope on this object or below it; null when there is none.
    ModelNodedRope* Rope();
    engine::Transform& Transform() const { return GetTransform(); }
    // A car is sliding onto the conveyor.
    bool IsHandingOver() const { return _handOver.IsRunning(); }

    static void Describe(engine::TypeBuilder<ModelWinch>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

private:
    void WaitForPickUp(ModelNodedRope& rope);
    void WaitForHookUp(ModelNodedRope& rope);
    void Drag(ModelCar& car);
    void HandOver(ModelCar& car, ModelConveyor& conveyor);
    engine::Collider* HoldArea();

    engine::Transient<engine::Ref<ModelCar>> _car;
    engine::Transient<engine::Ref<RopeHolderComponent>> _holder;
    engine::Transient<engine::Ref<ModelNodedRope>> _rope;
    engine::Transient<engine::Ref<engine::Collider>> _holdArea;
    engine::Transient<EZ> _handOver;
    engine::Transient<bool> _reported;
};

} // namespace game
