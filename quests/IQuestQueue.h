#pragma once

namespace game {

template <class T>
class ObservableData;

// The level's quests, one at a time. (Quest events join this interface with the quests.)
class IQuestQueue {
public:
    virtual ~IQuestQueue() = default;
    virtual ObservableData<int>& QuestProgress() = 0;
    virtual void CompleteQuest(bool automatic) = 0;
    virtual void LookTarget() = 0;
    virtual void ResetQuestProgress() = 0;
};

} // namespace game
