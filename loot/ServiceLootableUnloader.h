#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/reflect/Reflect.h"

namespace game {

// Before a level is unloaded, returns every piece of lying loot to its pool (and loot still
// being dropped, once it lands).
class ServiceLootableUnloader : public engine::Component {
public:
    void OnUnload();

    static void Describe(engine::TypeBuilder<ServiceLootableUnloader>& t) {}

protected:
    void OnCreate() override;

private:
    engine::Subscription _onUnload;
};

} // namespace game
