/*
 * Raises the count by one for each service-done event that comes from the watched point.
 */
#include "service_points/QuestServicePointDoneCount.h"

#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(game::QuestServicePointDoneCount)

namespace game {

void QuestServicePointDoneCount::Describe(engine::TypeBuilder<QuestServicePointDoneCount>& t) {
    t.Base<AQuestCount>()
        .Field("nodeContent", &QuestServicePointDoneCount::nodeContent)
        .Field("TargetAmount", &QuestServicePointDoneCount::TargetAmount)
        .AtLeast(0);
}

void QuestServicePointDoneCount::PushEvent(EventPointServiceDone e) {
    // Without the IsAlive test, an unset nodeContent would equal an event whose own sender is
    // gone, null matching null.
    if (nodeContent.IsAlive() && e.nodeContent.Get() == nodeContent.Get()) ++amount;
}

} // namespace game
