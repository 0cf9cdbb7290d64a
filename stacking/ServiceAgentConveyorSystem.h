#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Pushes the marked agents inside every agent conveyor, in the last frame pass (PostLateUpdate).
// An agent inside two conveyors is pushed by both. Allocates nothing.
class ServiceAgentConveyorSystem : public engine::Component {
public:
    void Tick();

    static void Describe(engine::TypeBuilder<ServiceAgentConveyorSystem>&) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _tick;
};

} // namespace game
