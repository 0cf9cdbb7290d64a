#pragma once

#include <vector>

#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "quests/AQuest.h"
#include "quests/IQuestQueue.h"
#include "reactive/ModelBehaviour.h"
#include "tween/EZ.h"

namespace game {

// Runs the level's quests one at a time, in sibling order; the index is persisted.
class ServiceQuestQueue : public ModelBehaviour, public IQuestQueue {
public:
    ObservableData<int>& QuestProgress() override { return _questProgress; }
    void CompleteQuest(bool automatic) override;
    void LookTarget() override;
    void ResetQuestProgress() override { _questProgress.SetValue(0); }

    AQuest* Current() const { return _current.Get(); }
    const std::vector<engine::Ref<AQuest>>& Quests() const { return _quests; }

    static void Describe(engine::TypeBuilder<ServiceQuestQueue>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void PushEventOfType(std::type_index type, const void* payload) override;

private:
    void StartQuest();
    void Tick();

    engine::Transient<std::vector<engine::Ref<AQuest>>> _quests;
    engine::Transient<engine::Ref<AQuest>> _current;
    // The object the pointer marks for the current quest.
    engine::Transient<engine::Ref<engine::Object>> _pointer;
    ObservableData<int> _questProgress{0};
    engine::Transient<EZ> _nextStart;
    engine::Transient<glm::ivec2, -1> _shownCount;
    engine::Subscription _tick;
};

} // namespace game
