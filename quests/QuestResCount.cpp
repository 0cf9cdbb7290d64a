/*
 * Measures a quest by the player's balance of one resource and points at a pile worth collecting.
 * Done, inherited from the counting quest, compares the balance with the required amount.
 */
#include "quests/QuestResCount.h"

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"
#include "loot/ModelLootableStack.h"

GS_REGISTER_TYPE(game::QuestResCount)

namespace game {

void QuestResCount::Describe(engine::TypeBuilder<QuestResCount>& t) {
    t.Base<AQuestCount>()
        .Field("type", &QuestResCount::type)
        .Field("requiredAmount", &QuestResCount::requiredAmount)
        .AtLeast(0)
        .Field("showProgress", &QuestResCount::showProgress);
}

int QuestResCount::Current() {
    auto* balance = Locator::Resolve<ILootableBalance>();
    // Reads as 0 without a balance service or a resource type.
    return balance && type ? balance->GetAmount(*type) : 0;
}

engine::Object* QuestResCount::GuidePointer() {
    if (engine::Object* p = pointerTarget.Get()) return p;
    // Passes over emptied piles, so the pointer moves on as they are collected. If none holds
    // anything, the base version picks the first live target.
    for (const engine::Ref<engine::Object>& t : arrowTargets)
        if (engine::Object* o = t.Get())
            if (auto* pile = o->GetComponent<ModelLootableStack>(); pile && pile->Amount.Value() > 0) return o;
    return AQuest::GuidePointer();
}

} // namespace game
