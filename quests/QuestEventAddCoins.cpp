/*
 * Pays out a reward as a step of the quest list, inside the check for being done.
 */
#include "quests/QuestEventAddCoins.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"

GS_REGISTER_TYPE(game::QuestEventAddCoins)

namespace game {

void QuestEventAddCoins::Describe(engine::TypeBuilder<QuestEventAddCoins>& t) {
    t.Base<AQuest>()
        .Field("res", &QuestEventAddCoins::res)
        .Field("amount", &QuestEventAddCoins::amount)
        .AtLeast(0);
}

bool QuestEventAddCoins::Done() {
    if (res)
        if (auto* balance = Locator::Resolve<ILootableBalance>()) balance->Receive(*res, amount);
    // True even when nothing could be paid, so a missing resource or balance does not hold up the
    // queue.
    return true;
}

} // namespace game
