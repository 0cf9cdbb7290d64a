/*
 * Completes a quest when enough source items of one kind lie in a converter.
 */
#include "quests/QuestMemoSourceCount.h"

#include "engine/reflect/Reflect.h"
#include "stacking/ModelStackableConverterMemo.h"

GS_REGISTER_TYPE(game::QuestMemoSourceCount)

namespace game {

void QuestMemoSourceCount::Describe(engine::TypeBuilder<QuestMemoSourceCount>& t) {
    t.Base<AQuest>()
        .Field("convertor", &QuestMemoSourceCount::convertor)
        .Field("id", &QuestMemoSourceCount::id)
        .Field("count", &QuestMemoSourceCount::count)
        .AtLeast(0);
}

bool QuestMemoSourceCount::Done() {
    const ModelStackableConverterMemo* memo = convertor.Get();
    // The null test comes first and guards the call; the amount is read afresh, so items used up
    // meanwhile no longer count.
    return memo && memo->GetSourceStackCount(id) >= count;
}

} // namespace game
