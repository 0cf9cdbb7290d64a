/*
 * Watches the quest progress and destroys its own object when the given step is reached.
 */
#include "quests/QuestConditionalObject.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "quests/ServiceQuestQueue.h"

GS_REGISTER_TYPE(game::QuestConditionalObject)

namespace game {

void QuestConditionalObject::OnCreate() {
    // A missing queue and one of another class both give null here, and the object then stays.
    auto* queue = dynamic_cast<ServiceQuestQueue*>(Locator::Resolve<IQuestQueue>());
    if (!queue) return;
    queue->QuestProgress().Subscribe(
        engine::Delegate<void(const int&)>::Bind<&QuestConditionalObject::OnProgress>(this), _progress);
}

void QuestConditionalObject::OnProgress(const int& step) {
    // With destroyStep 3 the object stays through steps 0 to 2 and goes at 3 or any later step.
    if (step >= destroyStep) GetWorld().Destroy(GetObject());
}

} // namespace game
