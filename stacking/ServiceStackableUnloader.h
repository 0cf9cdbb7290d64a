#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Before a level is unloaded, empties every enabled stack (carried items back to their pools,
// no events), then every simple converter, then every memo converter.
class ServiceStackableUnloader : public engine::Component {
public:
    void OnUnload();

    static void Describe(engine::TypeBuilder<ServiceStackableUnloader>&) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _onUnload;
};

} // namespace game
