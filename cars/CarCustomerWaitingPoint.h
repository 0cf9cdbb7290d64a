#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/Filter.h"

namespace engine {
class Collider;
}

namespace game {

// A place where car customers wait while their cars are serviced: they walk to this point and
// then wander inside waitingPlace's bounding box.
class CarCustomerWaitingPoint : public engine::Component {
public:
    // Its world box is the area waiting customers wander in; without one they stand still.
    engine::Ref<engine::Collider> waitingPlace;

    // Every active waiting point.
    static ::game::Filter<CarCustomerWaitingPoint>& Filter();

    static void Describe(engine::TypeBuilder<CarCustomerWaitingPoint>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
