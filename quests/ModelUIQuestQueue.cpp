/*
 * Connects the quest window's model to the rest of the game. While it exists it is attached to the
 * locator as the window's interface, and its observables are exposed by name next to the two
 * button handlers. Clicks go the other way, through the locator to the quest queue.
 */
#include "quests/ModelUIQuestQueue.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "quests/IQuestQueue.h"

GS_REGISTER_TYPE(game::ModelUIQuestQueue)

namespace game {

void ModelUIQuestQueue::Describe(engine::TypeBuilder<ModelUIQuestQueue>& t) {
    t.Base<ModelBehaviour>()
        .Member("ProgressVisible", &ModelUIQuestQueue::_progressVisible)
        .Member("ProgressLabel", &ModelUIQuestQueue::_progressLabel)
        .Member("Progress", &ModelUIQuestQueue::_progress)
        .Member("Title", &ModelUIQuestQueue::_title)
        .Member("Icon", &ModelUIQuestQueue::_icon)
        .Member("Visible", &ModelUIQuestQueue::_visible)
        .Member("ClaimVisible", &ModelUIQuestQueue::_claimVisible)
        .Member("Bounce", &ModelUIQuestQueue::_bounce)
        .Method<&ModelUIQuestQueue::BtnFind>("BtnFind")
        .Method<&ModelUIQuestQueue::BtnClaim>("BtnClaim");
}

// OnDestroy must undo this, or the locator would keep pointing at a destroyed window.
void ModelUIQuestQueue::OnCreate() { Locator::Single<IUIQuestQueue>().Attach(this); }
void ModelUIQuestQueue::OnDestroy() { Locator::Single<IUIQuestQueue>().Detach(this); }

void ModelUIQuestQueue::BtnFind(SignalClick) {
    // With no queue attached a click does nothing.
    if (auto* q = Locator::Resolve<IQuestQueue>()) q->LookTarget();
}

void ModelUIQuestQueue::BtnClaim(SignalClick) {
    // False marks the completion as asked for by the player, not automatic.
    if (auto* q = Locator::Resolve<IQuestQueue>()) q->CompleteQuest(false);
}

} // namespace game
