/*
 * Leads a car customer through a visit as a chain of states, each choosing the next: walk to the
 * waiting point, wander until the customer's car is for sale, fetch the key at the cashier point,
 * cheer, pay, then walk to the car and leave. ClaimCheck stores the spot on the customer, and the
 * paying and final walking states read it from there, falling back to idling if it is gone. The
 * cashier point's IsBusy flag is shared between customers and holds back new claims while a key is
 * being handed over.
 */
#include "cars/SCarCustomerStates.h"

#include "cars/CarCustomerCashierPoint.h"
#include "cars/IFixedCarParkingSystem.h"
#include "cars/ModelCar.h"
#include "cars/ModelCarCustomer.h"
#include "cars/ModelCashier.h"
#include "cars/ModelParkingPointFixed.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "foundation/Locator.h"
#include "loot/ILootAnimations.h"
#include "loot/LootableDefinition.h"
#include "loot/ModelLootableStack.h"

namespace game {

namespace {
float Dt() {
    return engine::Time::Get().DeltaTime();
}
// Arrived at the waiting point / at the cashier point.
constexpr float kAtWaiting = 1.0f;
constexpr float kAtCashier = 1.0f;
// A wander point counts as reached this close.
constexpr float kAtWander = 0.7f;
// Pause between wander walks: kPause + uniform [0, kPauseSpread] seconds.
constexpr float kPause = 5.0f;
constexpr float kPauseSpread = 2.0f;
} // namespace

float SCarCustomerAbstract::DistanceTo(const glm::vec3& target) const {
    return glm::length(Customer().GetTransform().Position() - target);
}

void SCarCustomerInit::Enter() {
    ChangeState<SCarCustomerGoWaiting>();
}

void SCarCustomerGoWaiting::Enter() {
    ModelCarCustomer& c = Customer();
    const engine::Transform& point = c.WaitingPoint.Get() ? c.WaitingPoint->GetTransform() : c.GetTransform();
    // Shifted by up to one unit to either side, so customers sent to the same point do not all
    // head for one position. Without a waiting point the customer's own position is the base.
    _target = point.Position() + point.Right() * engine::Random::Range(-1.0f, 1.0f);
    c.SetDestination(_target);
}

void SCarCustomerGoWaiting::Tick() {
    if (DistanceTo(_target) >= kAtWaiting) return;
    ModelCarCustomer& c = Customer();
    // Arrival counts from one unit away, so the destination is moved to where the customer stands;
    // otherwise it would keep walking to the old target.
    c.SetDestination(c.GetTransform().Position());
    ChangeState<SCarCustomerIdle>();
}

void SCarCustomerIdle::NewPause() {
    _waitingCooldown = kPause + engine::Random::Range(0.0f, kPauseSpread);
}

void SCarCustomerIdle::Enter() {
    _waitingPoint = Customer().GetTransform().Position();
    NewPause();
}

void SCarCustomerIdle::Tick() {
    Wander();
    ClaimCheck();
}

void SCarCustomerIdle::Wander() {
    ModelCarCustomer& c = Customer();
    // One timer serves two phases. From zero up it is the pause still left; below zero it measures
    // the current walk, so -2 means about two seconds of walking. The walk ends on arrival or
    // after kGiveUp seconds, which keeps a customer from being stuck on a point it cannot reach.
    if (_waitingCooldown < 0.0f) {
        if (DistanceTo(_waitingPoint) < kAtWander || _waitingCooldown < -kGiveUp) {
            NewPause();
            _waitingPoint = c.GetTransform().Position();
            c.SetDestination(_waitingPoint);
        } else {
            _waitingCooldown -= Dt();
        }
        return;
    }
    _waitingCooldown -= Dt();
    // Passed only on the frame when the pause runs out, so one new wander target is picked per
    // pause.
    if (_waitingCooldown >= 0.0f) return;
    const glm::vec3 me = c.GetTransform().Position();
    if (engine::Collider* area = c.waitingCollider.Get()) {
        // The point is picked within the area's bounding box, at the customer's own height.
        const engine::Bounds box = area->WorldBounds();
        _waitingPoint = glm::vec3(engine::Random::Range(box.min.x, box.max.x), me.y,
                                  engine::Random::Range(box.min.z, box.max.z));
    } else {
        // With no area the target is the customer's own position, which counts as reached on the
        // next frame and starts a new pause.
        _waitingPoint = me;
    }
    c.SetDestination(_waitingPoint);
}

void SCarCustomerIdle::ClaimCheck() {
    ModelCarCustomer& c = Customer();
    CarCustomerCashierPoint* cashier = c.CashierPoint.Get();
    if (!cashier || cashier->IsBusy) return;
    IFixedCarParkingSystem* parking = Locator::Resolve<IFixedCarParkingSystem>();
    ModelParkingPointFixed* spot = nullptr;
    // The pending spot must hold the very car this customer came for; if it holds another, the
    // customer goes on waiting and asks again next frame.
    if (!parking || !parking->FindPendingSpot(spot) || spot->Content.Get() != c.Content.Get()) return;
    // Later states find the car through this spot. Sell takes it off sale but leaves it in the
    // spot, where its price is read when paying.
    c.SetSpot(spot);
    spot->Sell();
    ChangeState<SCarCustomerGoCashier>();
}

void SCarCustomerGoCashier::Enter() {
    ModelCarCustomer& c = Customer();
    if (CarCustomerCashierPoint* point = c.CashierPoint.Get())
        c.SetDestination(point->GetTransform().Position());
}

void SCarCustomerGoCashier::Tick() {
    ModelCarCustomer& c = Customer();
    CarCustomerCashierPoint* point = c.CashierPoint.Get();
    if (!point || DistanceTo(point->GetTransform().Position()) >= kAtCashier) return;
    point->IsBusy = true;
    c.waitForKeys = true;
    ModelCashier* giver = nullptr;
    // There is no early exit, so the last cashier in the walk who can give a key serves. If none
    // can, the customer stays here and the point remains busy.
    for (ModelCashier* cashier : ModelCashier::Filter().Items())
        if (cashier->CanGiveKey()) giver = cashier;
    if (!giver) return;
    // Progress is kept on the cashier and grows by kFillRate per second, so a hand-over from zero
    // takes about 1 / kFillRate seconds. It is reset below so that the next one starts from zero.
    if (giver->FillAmount() < 1.0f) {
        giver->SetFillAmount(giver->FillAmount() + kFillRate * Dt());
        return;
    }
    giver->SetFillAmount(0.0f);
    // Must be cleared before moving on: while it is set, ClaimCheck turns away every customer of
    // this point.
    point->IsBusy = false;
    c.waitForKeys = false;
    ChangeState<SCarCustomerCheers>();
}

void SCarCustomerCheers::Enter() {
    _cheerTime = 0.0f;
    Customer().CheerAnimation();
}

void SCarCustomerCheers::Tick() {
    if (_cheerTime >= kCheerSeconds) {
        ChangeState<SCarCustomerGiveMoney>();
        return;
    }
    _cheerTime += Dt();
}

void SCarCustomerGiveMoney::Enter() {
    ModelCarCustomer& c = Customer();
    ModelParkingPointFixed* spot = c.Spot.Get();
    ModelCar* car = spot ? spot->Content.Get() : nullptr;
    if (!car) {
        ChangeState<SCarCustomerIdle>();
        return;
    }
    // The price is copied now because the payment is made only after the flight time, and Tick
    // does not look at the car again.
    _cost = car->Cost;
    _flyTime = kFlySeconds;
    CarCustomerCashierPoint* point = c.CashierPoint.Get();
    ModelLootableStack* pile = point ? point->Stack.Get() : nullptr;
    if (pile && c.lootType.get())
        if (ILootAnimations* animations = Locator::Resolve<ILootAnimations>())
            engine::Spawn(
                animations->Animate(LootEntry(c.lootType, _cost), c.GetTransform(), pile->GetTransform()),
                &c);
}

void SCarCustomerGiveMoney::Tick() {
    // This timer does not depend on the animation, so the payment is made even when no loot was
    // shown flying.
    if (_flyTime > 0.0f) {
        _flyTime -= Dt();
        return;
    }
    ModelCarCustomer& c = Customer();
    CarCustomerCashierPoint* point = c.CashierPoint.Get();
    if (ModelLootableStack* pile = point ? point->Stack.Get() : nullptr)
        pile->Append(_cost);
    else
        engine::LogError("CarCustomerCashierPoint" +
                         (point ? " on '" + point->GetObject().Name() + "'" : std::string()) +
                         ": Stack: not set; the customer's payment of " + std::to_string(_cost) + " is lost");
    // Leaving the state right after the payment keeps it from being made twice. The customer moves
    // on even if there was no stack to pay into.
    ChangeState<SCarCustomerGoSpot>();
}

void SCarCustomerGoSpot::Enter() {
    ModelCarCustomer& c = Customer();
    ModelParkingPointFixed* spot = c.Spot.Get();
    if (!spot) {
        ChangeState<SCarCustomerIdle>();
        return;
    }
    c.isConstantSpeed = true;
    c.SetDestination(spot->GetTransform().Position());
}

void SCarCustomerGoSpot::Tick() {
    ModelCarCustomer& c = Customer();
    ModelParkingPointFixed* spot = c.Spot.Get();
    if (!spot) {
        ChangeState<SCarCustomerIdle>();
        return;
    }
    if (DistanceTo(spot->GetTransform().Position()) >= kReach) return;
    c.isConstantSpeed = false;
    // The car starts its drive-out before the customer is removed; Remove comes last because it
    // ends the customer's visit.
    spot->Release();
    c.Remove();
}

} // namespace game
