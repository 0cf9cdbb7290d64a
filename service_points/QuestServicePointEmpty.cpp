/*
 * Asks the watched station on every check whether it is free.
 */
#include "service_points/QuestServicePointEmpty.h"

#include "engine/reflect/Reflect.h"
#include "stacking/IServicePoint.h"

GS_REGISTER_TYPE(game::QuestServicePointEmpty)

namespace game {

void QuestServicePointEmpty::Describe(engine::TypeBuilder<QuestServicePointEmpty>& t) {
    t.Base<AQuest>()
        .Field("nodeContent", &QuestServicePointEmpty::nodeContent)
        .Field("revert", &QuestServicePointEmpty::revert);
}

bool QuestServicePointEmpty::Done() {
    // nodeContent is typed as general level content, so the cast looks for the station interface;
    // null casts to null and is not done, even with `revert`.
    auto* point = dynamic_cast<IServicePoint*>(nodeContent.Get());
    if (!point) return false;
    return point->IsEmpty() != revert;
}

} // namespace game
