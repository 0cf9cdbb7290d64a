#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "foundation/Fsm.h"
#include "reactive/ModelBehaviour.h"

namespace engine {
class Collider;
class NavAgent;
class Object;
class Transform;
} // namespace engine

namespace game {

template <class T>
class PrefabPool;
class CarCustomerCashierPoint;
class LootableDefinition;
class ModelCar;
class ModelParkingPointFixed;
class SCarCustomerAbstract;

// The owner of one towed car. Spawned at the car when it is set down on a used spot, it walks to
// a waiting area and mills about there; when its car stands for sale in a fixed spot it claims
// it, fetches the key at its cashier point, cheers, pays the car's price onto the point's pile,
// walks to the car and drives off with it.
//   Init -> GoWaiting -> Idle -> GoCashier -> Cheers -> GiveMoney -> GoSpot -> removed
// A customer whose car has left play (removed by anything but its own drive-off) goes at once.
class ModelCarCustomer : public ModelBehaviour {
public:
    // Looks: one is put under the customer when its object is first made (not on reuse).
    std::vector<engine::Ref<engine::Object>> visualVariants;

    // Walking-animation speed, 0..1.
    ObservableData<float> Speed{0.0f};
    // Plays the cheer.
    ObservableChannel TriggerHappy;

    engine::Ref<ModelCar> Content;
    engine::Ref<engine::Object> Enter;
    engine::Ref<engine::Object> WaitingPoint;
    engine::Ref<CarCustomerCashierPoint> CashierPoint;
    // The fixed spot holding the car, once claimed.
    engine::Ref<ModelParkingPointFixed> Spot;
    engine::Ref<engine::Collider> waitingCollider;
    engine::Transient<std::shared_ptr<LootableDefinition>> lootType;
    // Speed is held at 1 (walking to the car).
    engine::Transient<bool> isConstantSpeed;
    // Standing at the cashier point, waiting for the key.
    engine::Transient<bool> waitForKeys;

    // Puts a spawned customer into play at `enter`; it starts for the waiting point at once.
    void Init(PrefabPool<ModelCarCustomer>* pool, engine::Object* enter, engine::Object& waitingPoint,
              CarCustomerCashierPoint& cashierPoint, std::shared_ptr<LootableDefinition> loot);
    // Once a frame, from the customer system.
    void Tick();
    // Walks to the navigation mesh point within 2.2 of `position`; with none there, it stops.
    // Nothing while the customer is off the mesh.
    void SetDestination(const glm::vec3& position);
    void SetSpot(ModelParkingPointFixed* spot);
    void CheerAnimation() { TriggerHappy.Invoke(); }
    // Out of play: back to its pool (made inactive when it came from none). Idempotent.
    void Remove();

    // The current state (null out of play).
    SCarCustomerAbstract* State() const;
    // The car is still in play (not back in its pool, not destroyed).
    bool HasCar() const;
    engine::NavAgent* Agent();

    // Every customer in play.
    static ::game::Filter<ModelCarCustomer>& Customers();

    static void Describe(engine::TypeBuilder<ModelCarCustomer>& t);

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    engine::Transient<std::unique_ptr<Fsm<ModelCarCustomer*, SCarCustomerAbstract>>> _fsm;
    // The machine of the last trip, dropped by Remove, possibly from inside one of its states.
    engine::Transient<std::unique_ptr<Fsm<ModelCarCustomer*, SCarCustomerAbstract>>> _retired;
    engine::Transient<PrefabPool<ModelCarCustomer>*> _prefabPool;
    engine::Transient<engine::Ref<engine::NavAgent>> _agent;
    engine::Transient<bool> _lookedForAgent;
};

} // namespace game
