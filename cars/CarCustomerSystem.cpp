/*
 * Gives each car on a used parking point a customer and advances the customers once per
 * pre-update. OnCreate gets the pool and subscribes Tick and OnUnload; Tick spawns for cars
 * without a customer, then ticks the customers. A customer's Content is the link to its car and
 * the only record that the car is taken care of.
 */
#include "cars/CarCustomerSystem.h"

#include <exception>

#include "cars/CarCustomerCashierPoint.h"
#include "cars/CarCustomerWaitingPoint.h"
#include "cars/ModelCar.h"
#include "cars/ModelCarCustomer.h"
#include "cars/ModelParkingPointFixed.h"
#include "cars/ModelParkingPointUsed.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "foundation/PrefabPool.h"
#include "loot/LootableDefinition.h"
#include "stacking/ILevelLoader.h"

GS_REGISTER_TYPE(game::CarCustomerSystem)

namespace game {

void CarCustomerSystem::Describe(engine::TypeBuilder<CarCustomerSystem>& t) {
    t.Field("prefab", &CarCustomerSystem::prefab).Field("lootable", &CarCustomerSystem::lootable);
}

void CarCustomerSystem::OnCreate() {
    if (ModelCarCustomer* p = prefab.Get()) {
        try {
            // On failure the error is logged and the system keeps running; Spawn then returns null
            // for want of a pool.
            _pool = &PrefabPool<ModelCarCustomer>::Instance(*p);
        } catch (const std::exception& e) {
            engine::LogError("CarCustomerSystem on '" + GetObject().Name() + "': prefab: " + e.what() +
                             "; no customer comes");
        }
    } else {
        engine::LogError("CarCustomerSystem on '" + GetObject().Name() +
                         "': prefab: not set; no customer comes");
    }
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&CarCustomerSystem::OnUnload>(this), _onUnload);
    LoopUtil::SubscribePreUpdate(LoopUtil::Callback::Bind<&CarCustomerSystem::Tick>(this), _tick);
}

void CarCustomerSystem::OnDestroy() {
    // Both callbacks are bound to this object, so they are dropped before it goes away.
    _tick.Reset();
    _onUnload.Reset();
}

bool CarCustomerSystem::HasCustomer(const ModelCar& car) const {
    // A linear search comparing car addresses, run for each occupied spot on each tick.
    for (ModelCarCustomer* customer : ModelCarCustomer::Customers().Items())
        if (customer->Content.Get() == &car) return true;
    return false;
}

void CarCustomerSystem::Tick() {
    for (ModelParkingPointUsed* spot : ModelParkingPointUsed::Filter()) {
        ModelCar* car = spot->Content.Get();
        // A failed Spawn is not remembered: the car still has no customer, so the next tick tries
        // again.
        if (car && !HasCustomer(*car)) Spawn(car);
    }
    for (ModelCarCustomer* customer : ModelCarCustomer::Customers())
        customer->Tick();
}

ModelCarCustomer* CarCustomerSystem::Spawn(ModelCar* car) {
    if (!car || !_pool) return nullptr;
    CarCustomerWaitingPoint* waiting = Helper::GetRandomItem(CarCustomerWaitingPoint::Filter().Items());
    CarCustomerCashierPoint* cashier = Helper::GetRandomItem(CarCustomerCashierPoint::Filter().Items());
    // Checked before taking from the pool, so a missing point costs no pooled customer.
    if (!waiting || !cashier) return nullptr;
    ModelCarCustomer& customer = _pool->Spawn();
    // Without this link HasCustomer would not find the car, and Tick would spawn another customer
    // for it.
    customer.Content = car;
    customer.Init(_pool, car->customerPoint.Get(), waiting->GetObject(), *cashier, lootable);
    return &customer;
}

void CarCustomerSystem::OnUnload() {
    for (ModelCarCustomer* customer : ModelCarCustomer::Customers())
        customer->Remove();
    // With both filters empty, Spawn returns null until points register again.
    CarCustomerWaitingPoint::Filter().Clear();
    CarCustomerCashierPoint::Filter().Clear();
}

} // namespace game
