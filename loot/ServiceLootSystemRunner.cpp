#include "loot/ServiceLootSystemRunner.h"

#include "foundation/LoopUtil.h"
#include "loot/Lootable.h"
#include "loot/LooterComponent.h"
#include "loot/ModelLootableStack.h"

GS_REGISTER_TYPE(game::ServiceLootSystemRunner)

namespace game {

void ServiceLootSystemRunner::OnCreate() {
    LoopUtil::SubscribePreUpdate(LoopUtil::Callback::Bind<&ServiceLootSystemRunner::Tick>(this), _tick);
}

void ServiceLootSystemRunner::Tick() {
    // Each walk may drop the visited item (collected or culled loot leaves the filter).
    for (Lootable* lootable : Lootable::Filter())
        lootable->RemoveIfCulled();
    for (LooterComponent* looter : LooterComponent::Filter()) {
        for (Lootable* lootable : Lootable::Filter())
            lootable->Tick(*looter);
        for (ModelLootableStack* pile : ModelLootableStack::Filter())
            pile->Tick(*looter);
    }
}

} // namespace game
