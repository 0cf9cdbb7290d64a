#pragma once

#include <typeindex>

namespace game {

template <class T>
class ObservableData;

// A quest that waits for game events of one kind.
class IQuestEventHandlerBase {
public:
    virtual ~IQuestEventHandlerBase() = default;
    // Takes the event if it is of this handler's kind.
    virtual bool TryPushEvent(std::type_index type, const void* payload) = 0;
};

template <class T>
class IQuestEventHandler : public virtual IQuestEventHandlerBase {
public:
    virtual void PushEvent(T payload) = 0;
    bool TryPushEvent(std::type_index type, const void* payload) override {
        if (type != std::type_index(typeid(T))) return false;
        PushEvent(*static_cast<const T*>(payload));
        return true;
    }
};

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
