#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Subscription.h"

namespace engine {

template <class Sig>
class DelegateList;

// Subscribers of a UI event, called in the order they subscribed. A subscriber may unsubscribe
// itself or others while the event is being raised; those removed are not called afterwards, and
// those added start with the next raise. Raising allocates nothing.
template <class... A>
class DelegateList<void(A...)> {
public:
    using Callback = Delegate<void(A...)>;

    DelegateList() = default;
    // Subscribers belong to one instance: a copy (a template instance) starts with none.
    DelegateList(const DelegateList&) {}
    DelegateList& operator=(const DelegateList&) { return *this; }

    // Adds `cb` unless an equal callback is subscribed already.
    void Subscribe(Callback cb) {
        if (!cb || Contains(cb)) return;
        _items.push_back(cb);
    }
    // Removes the callback equal to `cb` (the same method on the same object); idempotent.
    void Unsubscribe(Callback cb) {
        for (auto& item : _items)
            if (item == cb) {
                item = Callback{};
                _holes = true;
            }
        if (_raising == 0) Compact();
    }
    // Subscribe, keeping the subscription in `into`, which unsubscribes when it goes (and lets
    // go of what it held first).
    void Subscribe(Callback cb, Subscription& into) {
        into.Reset();
        Subscribe(cb);
        into.Attach<&DelegateList::Unsubscribe>(*this, _anchor, cb);
    }
    bool Contains(const Callback& cb) const {
        return std::find(_items.begin(), _items.end(), cb) != _items.end();
    }
    size_t Count() const {
        return size_t(std::count_if(_items.begin(), _items.end(), [](const Callback& c) { return bool(c); }));
    }

    void Invoke(A... args) {
        ++_raising;
        const size_t n = _items.size();
        try {
            for (size_t i = 0; i < n; ++i)
                if (Callback cb = _items[i]) cb(args...);
        } catch (...) {
            Finish();
            throw;
        }
        Finish();
    }

private:
    void Finish() {
        if (--_raising == 0) Compact();
    }
    void Compact() {
        if (!_holes) return;
        std::erase_if(_items, [](const Callback& c) { return !c; });
        _holes = false;
    }

    std::vector<Callback> _items;
    int _raising = 0;
    bool _holes = false;
    SubscriptionAnchor _anchor;
};

} // namespace engine
