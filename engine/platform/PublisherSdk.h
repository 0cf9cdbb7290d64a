#pragma once

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Subscription.h"

namespace engine {

// The seam to the publisher's ads-and-analytics SDK. Here it initialises itself at the end of
// the first frame after Start(), so code that waits for initialisation really waits.
class PublisherSdk {
public:
    static PublisherSdk& Get();

    // Begins initialisation on the current World (reports initialised after its first frame).
    void Start();
    bool IsInitialized() const { return _initialized; }
    // Marks the SDK initialised now and raises the initialised event once.
    void CompleteInitialization();
    void SubscribeInitialized(Action callback);
    void UnsubscribeInitialized(Action callback);
    // SubscribeInitialized, keeping the subscription in `into`, which unsubscribes when it goes.
    void SubscribeInitialized(Action callback, Subscription& into);

    struct DesignEvent {
        std::string name;
        float value;
    };
    // Keeps the event (tests read DesignEvents) and appends it to the analytics log, if set.
    void RecordDesignEvent(std::string name, float value);
    // The analytics log file (one "name<TAB>value" line per event); empty for none.
    void SetLogPath(std::string path) { _logPath = std::move(path); }
    const std::vector<DesignEvent>& DesignEvents() const { return _events; }

    // Back to the state of a fresh process (tests).
    void Reset();

private:
    bool _initialized = false;
    std::vector<Action> _onInitialized;
    SubscriptionAnchor _initializedAnchor;
    std::vector<DesignEvent> _events;
    std::string _logPath;
};

} // namespace engine
