#pragma once

#include <type_traits>

#include "engine/core/Handle.h"

namespace engine {

// A weak handle to an object or component. Cheap to copy; answers null once the target is
// destroyed, and `->` or `*` on a dead handle throws DeadObjectError.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _handle(target ? target->GetHandle() : Handle{}) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : _handle(other.GetHandle()) {}

    // The target, or null when it is gone or never was set.
    T* Get() const {
        static_assert(std::is_base_of_v<Handled, T>, "Ref<T> needs an engine object or component");
        return static_cast<T*>(detail::Lookup(_handle));
    }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    // Whether a target was ever set (alive or not).
    bool IsSet() const { return static_cast<bool>(_handle); }

    T* operator->() const { return &**this; }
    T& operator*() const {
        T* t = Get();
        if (!t) throw DeadObjectError(_handle ? "the object has been destroyed" : "the reference is empty");
        return *t;
    }

    Handle GetHandle() const { return _handle; }
    void Reset() { _handle = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a._handle == b._handle; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.IsAlive(); }

private:
    Handle _handle;
};

// A Ref to a derived type, or an empty one when the target is of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.Get()));
}

} // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept { return std::hash<engine::Handle>{}(r.GetHandle()); }
};
