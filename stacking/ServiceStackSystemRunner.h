#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Ticks every enabled stack once a frame: unstacking in the early pass (PreUpdate), the columns
// in the last pass (PostLateUpdate). The producers follow the stacks in the early pass: emitters,
// then simple converters, then memo converters. Both passes allocate nothing once the items'
// pools are warm.
class ServiceStackSystemRunner : public engine::Component {
public:
    void Tick();
    void LateTick();

    static void Describe(engine::TypeBuilder<ServiceStackSystemRunner>&) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _tick, _lateTick;
};

} // namespace game
