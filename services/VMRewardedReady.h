#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Subscription.h"
#include "services/ServiceRewarded.h"

namespace game {

// Shows its own object exactly while a rewarded advertisement is ready.
class VMRewardedReady : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VMRewardedReady>&) {}

protected:
    void OnCreate() override;

private:
    void OnReady(const bool& ready) { GetObject().SetActive(ready); }
    engine::Subscription _ready;
};

} // namespace game
