#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Runs every invoker's test in the PreUpdate pass.
class ServiceTriggerSystem : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ServiceTriggerSystem>&) {}

protected:
    void OnCreate() override;

private:
    void Tick();
    engine::Subscription _tick;
};

} // namespace game
