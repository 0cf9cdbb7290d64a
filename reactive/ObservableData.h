#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "reactive/SubscriberList.h"

namespace game {

// How observables compare, empty-test and serialise a kind of value. The primary template
// covers plain values (bool, integers, text, records with == and nlohmann JSON conversions);
// specialise it for a kind that needs other rules.
template <class T>
struct ObservableTraits {
    static bool Equal(const T& a, const T& b) { return a == b; }
    static constexpr bool CanBeEmpty = false;
    static bool IsEmpty(const T&) { return false; }
    static nlohmann::json ToJson(const T& v) { return v; }
    static T FromJson(const nlohmann::json& j) { return j.get<T>(); }
};

namespace detail {
// Exact equality, except that a NaN equals a NaN (so a NaN value does not re-raise forever).
// 0 and -0 are equal by ==.
template <std::floating_point F>
bool SameFloat(F a, F b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
// JSON writes NaN as null; read it back as NaN.
template <std::floating_point F>
F FloatFromJson(const nlohmann::json& j) {
    return j.is_null() ? std::numeric_limits<F>::quiet_NaN() : j.get<F>();
}
} // namespace detail

template <std::floating_point F>
struct ObservableTraits<F> {
    static bool Equal(F a, F b) { return detail::SameFloat(a, b); }
    static constexpr bool CanBeEmpty = false;
    static bool IsEmpty(F) { return false; }
    static nlohmann::json ToJson(F v) { return v; }
    static F FromJson(const nlohmann::json& j) { return detail::FloatFromJson<F>(j); }
};

// Float vectors; a colour is a glm::vec4 (r, g, b, a). Equal when every component is equal
// by the float rule. JSON: an array of the components.
template <glm::length_t L, std::floating_point F, glm::qualifier Q>
struct ObservableTraits<glm::vec<L, F, Q>> {
    using V = glm::vec<L, F, Q>;
    static bool Equal(const V& a, const V& b) {
        for (glm::length_t i = 0; i < L; ++i)
            if (!detail::SameFloat(a[i], b[i])) return false;
        return true;
    }
    static constexpr bool CanBeEmpty = false;
    static bool IsEmpty(const V&) { return false; }
    static nlohmann::json ToJson(const V& v) {
        nlohmann::json j = nlohmann::json::array();
        for (glm::length_t i = 0; i < L; ++i)
            j.push_back(v[i]);
        return j;
    }
    static V FromJson(const nlohmann::json& j) {
        if (!j.is_array() || j.size() != static_cast<std::size_t>(L))
            throw std::invalid_argument("expected an array of " + std::to_string(L) + " numbers");
        V v;
        for (glm::length_t i = 0; i < L; ++i)
            v[i] = detail::FloatFromJson<F>(j[static_cast<std::size_t>(i)]);
        return v;
    }
};

// Engine object references: equal when they name the same object; a destroyed target counts
// as empty, so it equals an empty reference. No JSON form: references load through the asset
// system, not as values.
template <class U>
struct ObservableTraits<engine::Ref<U>> {
    using R = engine::Ref<U>;
    static bool Equal(const R& a, const R& b) { return a == b || (!a.IsAlive() && !b.IsAlive()); }
    static constexpr bool CanBeEmpty = true;
    static bool IsEmpty(const R& r) { return !r.IsAlive(); }
};

// A value as JSON: an empty value is null. Throws nlohmann::json::exception or
// std::invalid_argument when `j` does not describe a T.
template <class T>
nlohmann::json ValueToJson(const T& v) {
    if (ObservableTraits<T>::IsEmpty(v)) return nullptr;
    return ObservableTraits<T>::ToJson(v);
}
template <class T>
T ValueFromJson(const nlohmann::json& j) {
    if constexpr (ObservableTraits<T>::CanBeEmpty) {
        if (j.is_null()) return T{};
    }
    return ObservableTraits<T>::FromJson(j);
}

// A value with a change event, OnValue. Setting a value raises the event only on a real change
// (equality by ObservableTraits<T>); subscribing calls the new subscriber at once with the
// current value. Main thread only.
//
// An event passes one value to the subscribers fixed when it starts: a callback subscribed
// during the event is not called by it, one unsubscribed during it still is. A change made from
// inside a subscriber raises its own event at once, then the outer event goes on with the outer
// value. An exception from a subscriber stops the event; a value set stays stored.
//
// Raising allocates nothing beyond the copy of the value it delivers (a text longer than the
// short-string buffer copies its characters).
template <class T>
class ObservableData {
public:
    using ValueType = T;
    using Traits = ObservableTraits<T>;
    using Callback = engine::Delegate<void(const T&)>;

    ObservableData() = default;
    // Stores `initial`; no event.
    explicit ObservableData(T initial) : _value(std::move(initial)) {}
    // A copy (a component copied from its template) takes the value, never the subscribers:
    // they hold the original's address to unsubscribe, so an observable stays where it is made.
    ObservableData(const ObservableData& other) : _value(other._value) {}
    ObservableData& operator=(const ObservableData&) = delete;

    const T& Value() const { return _value; }

    // Stores `value` and raises OnValue with it, unless it equals the current value.
    void SetValue(T value) {
        if (Traits::Equal(_value, value)) return;
        if (_onValue.Empty()) {
            _value = std::move(value);
            return;
        }
        _value = value;
        // `value` is this call's own copy: a nested change cannot alter what this event delivers.
        // Nothing touches `this` after the raise; a subscriber may have destroyed it.
        _onValue.Raise(value);
    }

    // OnValue, subscribe: removes the same callback if subscribed, appends it, then calls it at
    // once with the current value.
    void Subscribe(Callback cb) {
        _onValue.Add(cb);
        const T current = _value;
        cb(current);
    }
    // Subscribe, keeping the subscription in `into`, which unsubscribes when it goes (and lets
    // go of what it held first). The callback is called at once all the same, already owned by
    // `into` should that call throw.
    void Subscribe(Callback cb, engine::Subscription& into) {
        _onValue.Add(cb, into);
        const T current = _value;
        cb(current);
    }
    // OnValue, unsubscribe: a callback that is not subscribed is ignored.
    void Unsubscribe(const Callback& cb) { _onValue.Remove(cb); }
    std::size_t SubscriberCount() const { return _onValue.Size(); }

    // Raises OnValue with the current value without changing it (refreshes views after
    // something the value depends on changed).
    void Touch() {
        if (_onValue.Empty()) return;
        const T current = _value;
        _onValue.Raise(current);
    }

    // Raises OnValue with `value` without storing it (one-shot triggers).
    void Invoke(T value) { _onValue.Raise(value); }

    // Whether the value is / is not empty; values of plain kinds are never empty.
    bool NotNull() const { return !Traits::IsEmpty(_value); }
    bool IsNull() const { return Traits::IsEmpty(_value); }

    // The value as JSON (null when empty), and setting it from JSON (raises OnValue on a change).
    nlohmann::json ToJson() const { return ValueToJson(_value); }
    void FromJson(const nlohmann::json& j) { SetValue(ValueFromJson<T>(j)); }

private:
    T _value{};
    SubscriberList<Callback> _onValue;
};

} // namespace game
