#pragma once

#include <typeindex>

namespace game {

template <class T>
class ObservableData;

// The level's quests, one at a time.
class IQuestQueue {
public:
    virtual ~IQuestQueue() = default;
    virtual ObservableData<int>& QuestProgress() = 0;
    virtual void CompleteQuest(bool automatic) = 0;
    virtual void LookTarget() = 0;
    // Hands the event to the current quest if it handles events of that kind; else it is lost.
    template <class T>
    void PushEvent(T payload) {
        PushEventOfType(typeid(T), &payload);
    }
    virtual void ResetQuestProgress() = 0;

protected:
    virtual void PushEventOfType(std::type_index type, const void* payload) { (void)type, (void)payload; }
};

} // namespace game
