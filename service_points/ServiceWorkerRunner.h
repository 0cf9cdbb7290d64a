#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Ticks every enabled worker once per frame, in the pre-update pass.
class ServiceWorkerRunner : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ServiceWorkerRunner>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();

    engine::Subscription _tick;
};

} // namespace game
