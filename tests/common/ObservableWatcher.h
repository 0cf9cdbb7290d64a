#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "reactive/ObservableChannel.h"
#include "reactive/ObservableData.h"

namespace game::testing {

// Records the values an observable delivers to it, optionally noting its id in a log shared
// with other watchers (to check call order) and running an action on each call (to act from
// inside an event). Each watcher is its own subscriber: two watchers are never "the same".
template <class T>
class ValueWatcher {
public:
    explicit ValueWatcher(std::vector<int>* order = nullptr, int id = 0) : _order(order), _id(id) {
        _values.reserve(16);
    }
    ValueWatcher(const ValueWatcher&) = delete;
    ValueWatcher& operator=(const ValueWatcher&) = delete;

    typename ObservableData<T>::Callback Callback() {
        return ObservableData<T>::Callback::template Bind<&ValueWatcher::OnValue>(this);
    }

    void OnValue(const T& value) {
        _values.push_back(value);
        if (_order) _order->push_back(_id);
        if (action) action(value);
    }

    const std::vector<T>& Values() const { return _values; }
    std::size_t Count() const { return _values.size(); }
    void Clear() { _values.clear(); }

    std::function<void(const T&)> action;

private:
    std::vector<T> _values;
    std::vector<int>* _order;
    int _id;
};

// Counts the signals a channel delivers to it; same order log and action as ValueWatcher.
class SignalWatcher {
public:
    explicit SignalWatcher(std::vector<int>* order = nullptr, int id = 0) : _order(order), _id(id) {}
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    ObservableChannel::Callback Callback() {
        return ObservableChannel::Callback::Bind<&SignalWatcher::OnSignal>(this);
    }

    void OnSignal() {
        ++_count;
        if (_order) _order->push_back(_id);
        if (action) action();
    }

    int Count() const { return _count; }

    std::function<void()> action;

private:
    int _count = 0;
    std::vector<int>* _order;
    int _id;
};

} // namespace game::testing
