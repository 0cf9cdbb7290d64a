#pragma once

#include <cstddef>

#include "engine/core/Delegate.h"
#include "reactive/SubscriberList.h"

namespace game {

// An event with one argument. Unlike ObservableData it stores nothing and subscribing calls
// nothing. The same raise rules as the other observables apply: the subscribers are fixed when
// Invoke starts, an exception from one stops the rest, and Invoke allocates nothing.
// Main thread only.
template <class T>
class ObservableEvent {
public:
    using Callback = engine::Delegate<void(const T&)>;

    ObservableEvent() = default;
    // A copy (a component copied from its template) has no subscribers.
    ObservableEvent(const ObservableEvent&) {}
    ObservableEvent& operator=(const ObservableEvent&) = delete;

    // Removes the same callback if present, then appends it.
    void Subscribe(Callback cb) { _subscribers.Add(cb); }
    // Subscribe, keeping the subscription in `into`, which unsubscribes when it goes.
    void Subscribe(Callback cb, engine::Subscription& into) { _subscribers.Add(cb, into); }
    // A callback that is not subscribed is ignored.
    void Unsubscribe(const Callback& cb) { _subscribers.Remove(cb); }
    std::size_t SubscriberCount() const { return _subscribers.Size(); }

    // Calls every subscriber once with `value`, in subscription order.
    void Invoke(const T& value) const { _subscribers.Raise(value); }

private:
    SubscriberList<Callback> _subscribers;
};

} // namespace game
