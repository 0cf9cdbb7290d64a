/*
 * Completes a quest when a converter's output has grown to a set size.
 */
#include "quests/QuestMemoResultCount.h"

#include "engine/reflect/Reflect.h"
#include "stacking/ModelStackableConverterMemo.h"

GS_REGISTER_TYPE(game::QuestMemoResultCount)

namespace game {

void QuestMemoResultCount::Describe(engine::TypeBuilder<QuestMemoResultCount>& t) {
    t.Base<AQuest>()
        .Field("convertor", &QuestMemoResultCount::convertor)
        .Field("count", &QuestMemoResultCount::count)
        .AtLeast(0);
}

bool QuestMemoResultCount::Done() {
    const ModelStackableConverterMemo* memo = convertor.Get();
    // The size is cast so that both sides are signed. A count of 0 is met as soon as there is a
    // converter.
    return memo && int(memo->Result().size()) >= count;
}

} // namespace game
