#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Before a level is unloaded, sends every tow truck back to its pool with the car it carries.
class ServiceTowTruckUnloader : public engine::Component {
public:
    void OnUnload();

    static void Describe(engine::TypeBuilder<ServiceTowTruckUnloader>&) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _onUnload;
};

} // namespace game
