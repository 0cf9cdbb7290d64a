/*
 * Chooses where the player should stand next to keep cars moving, and answers with a point and an
 * arrival distance without moving anyone. Next tries its errands in a fixed order and the first
 * that applies wins: the rope in hand, a key, items for a busy service point, then a stowed rope.
 * When items have to be fetched, ItemErrands::Fetch may answer with a stop on the way to them.
 */
#include "app/CarErrands.h"

#include <limits>

#include "cars/ModelCarCustomer.h"
#include "cars/ModelCashier.h"
#include "cars/ModelParkingPointUsed.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "rope/ModelNodedRope.h"
#include "rope/ModelWinch.h"
#include "rope/RopeHolderComponent.h"
#include "service_points/ModelServicePointUnstack.h"
#include "stacking/IServicePoint.h"
#include "stacking/StackComponent.h"
#include "stacking/StationUtil.h"

namespace game {

namespace {
// Arrive well inside a reach.
constexpr float kInside = 0.45f;

bool Working(const engine::Component& c) {
    return c.IsActiveAndEnabled() && !c.GetObject().IsTemplate();
}

// The occupied used spot nearest to `from` that the rope can reach (inside the hold area).
ModelParkingPointUsed* CarInYard(ModelWinch& winch, const glm::vec3& from) {
    ModelParkingPointUsed* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    engine::Collider* area = winch.GetComponent<engine::Collider>();
    for (ModelParkingPointUsed* spot : ModelParkingPointUsed::Filter().Items()) {
        if (spot->IsEmpty() || !Working(*spot)) continue;
        const glm::vec3 p = spot->GetTransform().Position();
        // The spot's height is replaced by that of the area's centre, so only x and z decide. A
        // winch without a collider sets no limit.
        if (area && !area->WorldBounds().Contains(glm::vec3(p.x, area->WorldBounds().Center().y, p.z)))
            continue;
        const float d = Helper::SqrDistance(from, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = spot;
        }
    }
    return best;
}

bool KeyWanted(ItemErrands::Target& out) {
    bool waiting = false;
    for (ModelCarCustomer* customer : ModelCarCustomer::Customers().Items())
        waiting = waiting || customer->waitForKeys;
    if (!waiting) return false;
    ModelCashier* desk = nullptr;
    for (ModelCashier* cashier : ModelCashier::Filter().Items()) {
        // One cashier above level 0 settles it, even if an unhired desk came earlier in the list.
        if (cashier->Level() > 0) return false; // hired: it hands keys over alone
        if (Working(*cashier)) desk = cashier;
    }
    if (!desk) return false;
    // A radius of 2 gives an arrival distance of 0.9.
    out = {StationUtil::Point(desk->interactionPoint, *desk).Position(), desk->radius * kInside};
    return true;
}

bool ItemsWanted(StackComponent& carried, ItemErrands::Target& out) {
    for (auto* point : Locator::Filter<IServicePoint>().Items()) {
        auto* unstack = dynamic_cast<ModelServicePointUnstack*>(point);
        if (!unstack || !unstack->IsBusy.Value() || !Working(*unstack)) continue;
        UnstackPoint* drop = unstack->Point();
        if (!drop) continue;
        // A single carried piece is enough to go and deliver; the rest can follow on later trips.
        if (carried.CountTyped(unstack->required) > 0) {
            out = {drop->GetTransform().Position(), drop->radius * kInside};
            return true;
        }
        // If nothing can supply this point, the next busy one is tried.
        if (ItemErrands::Fetch(unstack->required, carried, out)) return true;
    }
    return false;
}
} // namespace

bool CarErrands::Next(StackComponent& carried, ItemErrands::Target& out) {
    ModelWinch* winch = Locator::Resolve<ModelWinch>();
    // At winch level 0 the rope stays null, which turns off both rope errands below.
    ModelNodedRope* rope = winch && winch->Level() > 0 ? winch->Rope() : nullptr;
    const glm::vec3 me = carried.GetTransform().Position();
    // The rope in hand (it is out and hooked to no car): to the car.
    if (rope && rope->IsAttached() && !winch->Car() && !winch->IsHandingOver()) {
        // With no car in reach, the rope in hand does not hold up the other errands.
        if (ModelParkingPointUsed* spot = CarInYard(*winch, me)) {
            out = {spot->GetTransform().Position(), spot->ropeAttachRadius * kInside};
            return true;
        }
    }
    if (KeyWanted(out)) return true;
    if (ItemsWanted(carried, out)) return true;
    // A car waits in the yard and the rope is stowed: pick it up at the winch.
    if (rope && !rope->IsAttached() && !winch->Car() && CarInYard(*winch, me)) {
        // Once the rope is attached, the first branch takes over and leads to the car.
        out = {winch->GetTransform().Position(), winch->pickRadius * kInside};
        return true;
    }
    return false;
}

} // namespace game
