#pragma once

#include "engine/core/Component.h"

namespace game {

// Runs every invoker's test in the PreUpdate pass.
class ServiceTriggerSystem : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ServiceTriggerSystem>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
};

} // namespace game
