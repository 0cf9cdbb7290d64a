/*
 * Measures a quest by the level of a referenced node and points the player at that node's pay
 * zone. Entering and leaving the quest switch the zone's upgrade hint through SetHint, while the
 * base class compares Current with Target.
 */
#include "progression/QuestNodeLevel.h"

#include "engine/core/Object.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelNodeTrigger.h"

GS_REGISTER_TYPE(game::QuestNodeLevel)

namespace game {

void QuestNodeLevel::Describe(engine::TypeBuilder<QuestNodeLevel>& t) {
    t.Base<AQuestCount>()
        .Field("node", &QuestNodeLevel::node)
        .Field("nodeLevelReq", &QuestNodeLevel::nodeLevelReq)
        .AtLeast(0)
        .Field("showProgress", &QuestNodeLevel::showProgress);
}

int QuestNodeLevel::Current() {
    ModelLevelNode* n = node.Get();
    return n ? n->NodeLevel().Value() : 0;
}

// Neither override writes the queue's log lines.
void QuestNodeLevel::Enter() {
    SetHint(true);
}
void QuestNodeLevel::Exit() {
    SetHint(false);
}

TargetList QuestNodeLevel::GuideTargets() {
    if (!arrowTargets.empty()) return arrowTargets;
    // The result is a span, so its storage must outlive the call. Refilling it each time follows a
    // zone that appears or goes, and ends the use of the span returned before.
    _zone.clear();
    if (ModelLevelNode* n = node.Get())
        if (ModelLevelNodeTrigger* zone = n->UI()) _zone.emplace_back(&zone->GetObject());
    return _zone;
}

void QuestNodeLevel::SetHint(bool on) {
    if (ModelLevelNode* n = node.Get())
        if (ModelLevelNodeTrigger* zone = n->UI()) zone->HintUpgrade.SetValue(on);
}

} // namespace game
