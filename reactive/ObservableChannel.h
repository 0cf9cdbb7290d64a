#pragma once

#include <cstddef>

#include "engine/core/Delegate.h"
#include "reactive/SubscriberList.h"

namespace game {

// A parameterless signal, OnSignal. Unlike ObservableData, subscribing calls nothing.
// The same raise rules apply: the subscribers are fixed when Invoke starts, and an exception
// from one stops the rest. Invoke allocates nothing. Main thread only.
class ObservableChannel {
public:
    using Callback = engine::Action;

    ObservableChannel() = default;
    // A copy (a component copied from its template) has no subscribers.
    ObservableChannel(const ObservableChannel&) {}
    ObservableChannel& operator=(const ObservableChannel&) = delete;

    // OnSignal, subscribe: removes the same callback if present, then appends it.
    void Subscribe(Callback cb) { _onSignal.Add(cb); }
    // Subscribe, keeping the subscription in `into`, which unsubscribes when it goes.
    void Subscribe(Callback cb, engine::Subscription& into) { _onSignal.Add(cb, into); }
    // OnSignal, unsubscribe: a callback that is not subscribed is ignored.
    void Unsubscribe(const Callback& cb) { _onSignal.Remove(cb); }
    std::size_t SubscriberCount() const { return _onSignal.Size(); }

    // Calls every subscriber once, in subscription order.
    void Invoke() { _onSignal.Raise(); }

private:
    SubscriberList<Callback> _onSignal;
};

} // namespace game
