#include "quests/QuestResCount.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"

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
    return balance && type ? balance->GetAmount(*type) : 0;
}

} // namespace game
