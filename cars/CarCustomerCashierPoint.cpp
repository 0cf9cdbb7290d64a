/*
 * Keeps the shared filter of cashier points in step with their enabled state, so CarCustomerSystem
 * can pick one at random from it.
 */
#include "cars/CarCustomerCashierPoint.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "loot/ModelLootableStack.h"

GS_REGISTER_TYPE(game::CarCustomerCashierPoint)

namespace game {

void CarCustomerCashierPoint::Describe(engine::TypeBuilder<CarCustomerCashierPoint>& t) {
    t.Field("Stack", &CarCustomerCashierPoint::Stack);
}

::game::Filter<CarCustomerCashierPoint>& CarCustomerCashierPoint::Filter() {
    return Locator::Filter<CarCustomerCashierPoint>();
}

// Must stay paired with OnDisable, or the filter would keep a disabled point.
void CarCustomerCashierPoint::OnEnable() {
    Filter().Add(this);
}

void CarCustomerCashierPoint::OnDisable() {
    Filter().Remove(this);
}

} // namespace game
