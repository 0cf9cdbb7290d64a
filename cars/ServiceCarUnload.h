#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Before a level is unloaded, removes every car in play: each goes back to its pool.
class ServiceCarUnload : public engine::Component {
public:
    void OnUnload();

    static void Describe(engine::TypeBuilder<ServiceCarUnload>&) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _onUnload;
};

} // namespace game
