#pragma once

#include <typeindex>
#include <typeinfo>

namespace game {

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

} // namespace game
