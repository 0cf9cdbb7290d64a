/*
 * Keeps the shared filter of waiting points in step with which ones are enabled: each adds itself
 * on enable and removes itself on disable, so a search through the filter meets active points
 * only.
 */
#include "cars/CarCustomerWaitingPoint.h"

#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::CarCustomerWaitingPoint)

namespace game {

void CarCustomerWaitingPoint::Describe(engine::TypeBuilder<CarCustomerWaitingPoint>& t) {
    t.Field("waitingPlace", &CarCustomerWaitingPoint::waitingPlace);
}

::game::Filter<CarCustomerWaitingPoint>& CarCustomerWaitingPoint::Filter() {
    return Locator::Filter<CarCustomerWaitingPoint>();
}

void CarCustomerWaitingPoint::OnEnable() {
    Filter().Add(this);
}

void CarCustomerWaitingPoint::OnDisable() {
    Filter().Remove(this);
}

} // namespace game
