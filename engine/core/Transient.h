#pragma once

#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
template <class T, auto... Fresh>
class TransientObject;
template <class T, auto... Fresh>
class TransientValue;
} // namespace detail

// Run-time state of a component: what it builds up while it works (flags, counters, caches,
// found components, running tweens and tasks). A copy, as made from a template, starts from a
// fresh value instead of taking the original's (assignment still assigns the value). So a
// component's implicit copy takes its editor fields and leaves this state behind, and no copy
// constructor has to list the fields. The copy constructor is explicit: `auto x = _count;` or a
// lambda capturing `n = _count` would start fresh too, so they do not compile; name the type
// (`int x = _count;`) to take the value.
//
// The fresh value is T{Fresh...} (T{} without arguments):
//     engine::Transient<bool> _watching;            // false
//     engine::Transient<glm::ivec2, -1> _shown;     // (-1, -1)
//     engine::Transient<std::vector<Ref<X>>> _items; // empty
// Classes are wrapped by deriving from them, so their members are used as before; numbers,
// flags, enumerations and pointers convert to and from T.
template <class T, auto... Fresh>
using Transient = std::conditional_t<std::is_class_v<T>, detail::TransientObject<T, Fresh...>,
                                     detail::TransientValue<T, Fresh...>>;

namespace detail {

template <class T, auto... Fresh>
class TransientObject : public T {
    static_assert(!std::is_final_v<T>, "a final class cannot be wrapped");

public:
    TransientObject() : T{Fresh...} {}
    explicit TransientObject(const TransientObject&) : T{Fresh...} {}
    TransientObject& operator=(const TransientObject& other) {
        T::operator=(other);
        return *this;
    }
    using T::operator=;
};

template <class T, auto... Fresh>
class TransientValue {
public:
    TransientValue() : _value{Fresh...} {}
    explicit TransientValue(const TransientValue&) : _value{Fresh...} {}
    TransientValue& operator=(const TransientValue& other) {
        _value = other._value;
        return *this;
    }
    TransientValue& operator=(T value) {
        _value = value;
        return *this;
    }

    operator T&() { return _value; }
    operator const T&() const { return _value; }
    // The value itself, where a conversion is not looked for (template arguments).
    T& Get() { return _value; }
    const T& Get() const { return _value; }

    T operator->() const requires std::is_pointer_v<T> { return _value; }
    template <class... A>
    decltype(auto) operator()(A&&... args) const requires std::is_invocable_v<T, A...> {
        return _value(std::forward<A>(args)...);
    }

    TransientValue& operator++() {
        ++_value;
        return *this;
    }
    TransientValue& operator--() {
        --_value;
        return *this;
    }
    T operator++(int) { return _value++; }
    T operator--(int) { return _value--; }
    template <class U>
    TransientValue& operator+=(const U& v) {
        _value += v;
        return *this;
    }
    template <class U>
    TransientValue& operator-=(const U& v) {
        _value -= v;
        return *this;
    }
    template <class U>
    TransientValue& operator*=(const U& v) {
        _value *= v;
        return *this;
    }
    template <class U>
    TransientValue& operator|=(const U& v) {
        _value |= v;
        return *this;
    }

private:
    T _value;
};

} // namespace detail

} // namespace engine
