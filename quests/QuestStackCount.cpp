/*
 * Measures a quest by the items of one kind in a referenced stack.
 */
#include "quests/QuestStackCount.h"

#include "engine/reflect/Reflect.h"
#include "stacking/StackComponent.h"

GS_REGISTER_TYPE(game::QuestStackCount)

namespace game {

void QuestStackCount::Describe(engine::TypeBuilder<QuestStackCount>& t) {
    t.Base<AQuestCount>()
        .Field("stack", &QuestStackCount::stack)
        .Field("count", &QuestStackCount::count)
        .AtLeast(0)
        .Field("id", &QuestStackCount::id)
        .Field("showProgress", &QuestStackCount::showProgress);
}

int QuestStackCount::Current() {
    const StackComponent* s = stack.Get();
    // Read afresh on each ask, so the progress falls again when items leave the stack before the
    // quest is done.
    return s ? s->CountTyped(id) : 0;
}

} // namespace game
