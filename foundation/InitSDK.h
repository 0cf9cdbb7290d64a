#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

namespace game {

// Entry component of the start scene: waits for the publisher SDK, then creates the global
// services from the "GlobalServices" resource.
class InitSDK : public engine::Component {
public:
    void OnInitialized();
    void AfterInit();

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    engine::Subscription _initialized;
};

} // namespace game
