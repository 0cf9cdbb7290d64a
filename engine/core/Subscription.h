#pragma once

#include <cstring>
#include <functional>
#include <type_traits>

namespace engine {

class Subscription;

// The subscriptions made on one source, kept by the source so that a source that goes first
// leaves them empty instead of dangling. A member of the source; a copy of the source (a
// component copied from its template) starts with none. Main thread only.
class SubscriptionAnchor {
public:
    SubscriptionAnchor() = default;
    SubscriptionAnchor(const SubscriptionAnchor&) noexcept {}
    SubscriptionAnchor& operator=(const SubscriptionAnchor&) noexcept { return *this; }
    ~SubscriptionAnchor() { DetachAll(); }

    // Empties every subscription made on the source without unsubscribing anything (the source
    // has gone, or has just dropped all its subscribers).
    void DetachAll() noexcept;

private:
    friend class Subscription;
    Subscription* _head = nullptr;
};

// One subscription as an object: it unsubscribes when it goes (destroyed, Reset, or assigned
// over). Moving hands the subscription over and leaves the source empty. A copy is empty, so a
// component copied from its template does not share the original's subscriptions. If the source
// is destroyed first the subscription just becomes empty. Main thread only.
//
// A source fills one in from a subscribe call that takes it (`Subscribe(callback, into)`); a
// default-made one is empty. Subscribing again through the same one drops the old subscription
// first.
class Subscription {
public:
    Subscription() = default;
    Subscription(const Subscription&) noexcept {}
    // Keeps its own subscription: copying a component must not take over another's.
    Subscription& operator=(const Subscription&) noexcept { return *this; }
    Subscription(Subscription&& other) noexcept { Take(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    // Unsubscribes now; nothing when empty.
    void Reset() noexcept {
        if (!_anchor) return;
        void* source = _source;
        Remover remove = _remove;
        unsigned char callback[kCallbackSize];
        std::memcpy(callback, _callback, kCallbackSize);
        Unlink();
        remove(source, callback);
    }
    bool Connected() const { return _anchor != nullptr; }

    // For sources, after adding `callback`: makes this the subscription of `callback` on
    // `source`, which keeps its subscriptions in `anchor`, letting go of what it held first.
    // `Remove` is called as std::invoke(Remove, source, callback) when it goes; it must not
    // throw. The callback must be trivially copyable (a Delegate is).
    template <auto Remove, class Source, class Callback>
    void Attach(Source& source, SubscriptionAnchor& anchor, const Callback& callback) {
        static_assert(std::is_trivially_copyable_v<Callback>, "the callback is stored as bytes");
        static_assert(sizeof(Callback) <= kCallbackSize, "callback too large for a Subscription");
        Reset();
        _source = &source;
        _remove = &RemoveThunk<Remove, Source, Callback>;
        std::memcpy(_callback, &callback, sizeof(Callback));
        Link(anchor);
    }

private:
    static constexpr std::size_t kCallbackSize = 3 * sizeof(void*);
    using Remover = void (*)(void* source, const unsigned char* callback);

    template <auto Remove, class Source, class Callback>
    static void RemoveThunk(void* source, const unsigned char* bytes) {
        Callback cb;
        std::memcpy(static_cast<void*>(&cb), bytes, sizeof(Callback));
        std::invoke(Remove, *static_cast<Source*>(source), cb);
    }

    void Link(SubscriptionAnchor& anchor) noexcept {
        _anchor = &anchor;
        _prev = nullptr;
        _next = anchor._head;
        if (_next) _next->_prev = this;
        anchor._head = this;
    }
    void Unlink() noexcept {
        if (_prev)
            _prev->_next = _next;
        else
            _anchor->_head = _next;
        if (_next) _next->_prev = _prev;
        _anchor = nullptr;
        _prev = _next = nullptr;
    }
    // Takes `other`'s place in its anchor's list.
    void Take(Subscription& other) noexcept {
        if (!other._anchor) return;
        _anchor = other._anchor;
        _prev = other._prev;
        _next = other._next;
        _source = other._source;
        _remove = other._remove;
        std::memcpy(_callback, other._callback, kCallbackSize);
        if (_prev)
            _prev->_next = this;
        else
            _anchor->_head = this;
        if (_next) _next->_prev = this;
        other._anchor = nullptr;
        other._prev = other._next = nullptr;
    }

    friend class SubscriptionAnchor;

    SubscriptionAnchor* _anchor = nullptr; // null: empty
    Subscription* _prev = nullptr;
    Subscription* _next = nullptr;
    void* _source = nullptr;
    Remover _remove = nullptr;
    alignas(void*) unsigned char _callback[kCallbackSize]{};
};

inline void SubscriptionAnchor::DetachAll() noexcept {
    while (Subscription* s = _head) {
        _head = s->_next;
        s->_anchor = nullptr;
        s->_prev = s->_next = nullptr;
    }
}

} // namespace engine
