/*
 * Completes a quest when the player comes near the quest's own object, which also serves as the
 * place to guide to.
 */
#include "quests/QuestVisitTrigger.h"

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/IPlayer.h"

GS_REGISTER_TYPE(game::QuestVisitTrigger)

namespace game {

void QuestVisitTrigger::Describe(engine::TypeBuilder<QuestVisitTrigger>& t) {
    t.Base<AQuest>().Field("radius", &QuestVisitTrigger::radius).AtLeast(0);
}

bool QuestVisitTrigger::Done() {
    auto* player = Locator::Resolve<IPlayer>();
    // Without a player the quest stays open.
    return player && Helper::WithinRadius(player->Transform(), GetTransform(), radius);
}

TargetList QuestVisitTrigger::GuideTargets() {
    if (!arrowTargets.empty()) return arrowTargets;
    // Filled once and kept: the quest's object does not change, and the returned span needs
    // storage that outlives the call.
    if (_self.empty()) _self.emplace_back(&GetObject());
    return _self;
}

} // namespace game
