#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Subscription.h"

namespace game {

// The subscribers of one event, in subscription order, each at most once (equal callbacks are
// "the same method on the same object").
//
// Copy-on-write: a raise pins the list it starts with, so subscribing or unsubscribing from
// inside a subscriber builds a new list and the running raise still calls the set it started
// with. Raising never allocates; Add and Remove allocate only while a raise is running or when
// the list has to grow.
template <class Callback>
class SubscriberList {
public:
    SubscriberList() = default;
    SubscriberList(const SubscriberList&) = delete;
    SubscriberList& operator=(const SubscriberList&) = delete;
    ~SubscriberList() { Release(_list); }

    bool Empty() const { return !_list || _list->items.empty(); }
    std::size_t Size() const { return _list ? _list->items.size() : 0; }
    bool Contains(const Callback& cb) const {
        return _list && std::find(_list->items.begin(), _list->items.end(), cb) != _list->items.end();
    }

    // Removes the same callback if present, then appends it: re-adding moves it to the end.
    void Add(const Callback& cb) {
        std::vector<Callback>& items = Writable();
        std::erase(items, cb);
        items.push_back(cb);
    }

    // Removes the callback; one that is not subscribed is ignored.
    void Remove(const Callback& cb) {
        if (Contains(cb)) std::erase(Writable(), cb);
    }

    // Add, keeping the subscription in `into` (which lets go of what it held first): the
    // callback is removed when `into` goes. Two subscriptions of equal callbacks are one
    // subscriber: the first to go removes it.
    void Add(const Callback& cb, engine::Subscription& into) {
        into.Reset();
        Add(cb);
        into.Attach<&SubscriberList::Remove>(*this, _anchor, cb);
    }

    // Calls every subscriber of the current list in order. An exception from a subscriber
    // propagates and the rest are not called. The list object stays alive until the raise
    // ends, even if its owner is destroyed by a subscriber.
    template <class... A>
    void Raise(const A&... args) const {
        Snapshot* s = _list;
        if (!s) return;
        Pin pin(s);
        for (const Callback& cb : s->items)
            cb(args...);
    }

private:
    struct Snapshot {
        int pins = 1; // the owner's reference plus one per running raise
        std::vector<Callback> items;
    };
    struct Pin {
        Snapshot* s;
        explicit Pin(Snapshot* snapshot) : s(snapshot) { ++s->pins; }
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;
        ~Pin() { Release(s); }
    };

    static void Release(Snapshot* s) {
        if (s && --s->pins == 0) Destroy(s);
    }
    // Out of line: the last release of a list happens rarely (its owner let go of it during a
    // raise, or is destroyed), and inlining the delete into every raise makes GCC 12 suspect a
    // use after free that cannot happen: the count reaches 0 only once `_list` no longer names it.
    [[gnu::noinline]] static void Destroy(Snapshot* s) { delete s; }

    // The list to change: the current one, or a private copy while a raise holds it.
    std::vector<Callback>& Writable() {
        if (!_list) {
            _list = new Snapshot;
        } else if (_list->pins > 1) {
            auto* copy = new Snapshot{1, _list->items};
            Release(_list);
            _list = copy;
        }
        return _list->items;
    }

    Snapshot* _list = nullptr;
    engine::SubscriptionAnchor _anchor;
};

} // namespace game
