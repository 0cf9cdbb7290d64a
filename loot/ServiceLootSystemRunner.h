#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/reflect/Reflect.h"

namespace game {

// Once a frame, in the PreUpdate pass: culls lying loot that has gone off screen, then lets
// every enabled looter collect the lying loot and the money piles near it.
class ServiceLootSystemRunner : public engine::Component {
public:
    void Tick();

    static void Describe(engine::TypeBuilder<ServiceLootSystemRunner>& t) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _tick;
};

} // namespace game
