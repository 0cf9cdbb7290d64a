#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
    // How many of the latest events stay in memory: a long session must not grow without end.
    static constexpr size_t kKeptEvents = 256;
    // The size at which the log is rotated [Limits: bytes]; the full log becomes "<log>.1",
    // replacing the one before, so the two together stay below twice this.
    static constexpr uintmax_t kLogLimit = 1u << 20;

    // Keeps the event among the latest (tests read DesignEvents) and appends it to the analytics
    // log, if set.
    void RecordDesignEvent(std::string name, float value);
    // The analytics log file (one "name<TAB>value" line per event); empty for none.
    void SetLogPath(std::string path);
    // Rotates the log once it would grow past `bytes` [Limits: > 0; default kLogLimit].
    void SetLogLimit(uintmax_t bytes) { _logLimit = bytes; }
    // The latest events, oldest first (at most kKeptEvents).
    const std::deque<DesignEvent>& DesignEvents() const { return _events; }
    // Every event recorded since start (or Reset), also those no longer kept.
    uint64_t DesignEventCount() const { return _eventCount; }

    // Back to the state of a fresh process (tests).
    void Reset();

private:
    bool _initialized = false;
    std::vector<Action> _onInitialized;
    SubscriptionAnchor _initializedAnchor;
    std::deque<DesignEvent> _events;
    uint64_t _eventCount = 0;
    std::string _logPath;
    uintmax_t _logSize = 0;
    uintmax_t _logLimit = kLogLimit;
};

} // namespace engine
