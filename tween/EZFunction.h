#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace game {

template <class Sig, size_t Capacity>
class EZFunction;

// A move-only callback that keeps its closure inside itself when it fits in `Capacity` bytes, so
// that steps taken from the step pool allocate nothing. A larger closure goes to the heap once,
// when the callback is made; calling never allocates.
template <class R, class... A, size_t Capacity>
class EZFunction<R(A...), Capacity> {
public:
    EZFunction() noexcept = default;
    EZFunction(std::nullptr_t) noexcept {} // NOLINT: implicit, like std::function

    // nullptr is ruled out before the invocability test, which needs complete argument types
    // (EZ.h passes nullptr where EZData is only declared).
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, EZFunction> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
        EZFunction(F&& f) { // NOLINT: implicit, like std::function
        using Fn = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn>) {
            if (f == nullptr) return;
        }
        if constexpr (kInline<Fn>) {
            ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(f));
            _ops = &kInlineOps<Fn>;
        } else {
            Fn* heap = new Fn(std::forward<F>(f));
            ::new (static_cast<void*>(_storage)) Fn*(heap);
            _ops = &kHeapOps<Fn>;
        }
    }

    EZFunction(EZFunction&& other) noexcept { MoveFrom(other); }
    EZFunction& operator=(EZFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    EZFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    EZFunction(const EZFunction&) = delete;
    EZFunction& operator=(const EZFunction&) = delete;
    ~EZFunction() { Reset(); }

    // Calling an empty callback is a programming error (checked by the callers).
    R operator()(A... args) const { return _ops->invoke(_storage, std::forward<A>(args)...); }
    explicit operator bool() const noexcept { return _ops != nullptr; }

    // Destroys the closure now; the callback is empty afterwards.
    void Reset() noexcept {
        if (!_ops) return;
        const Ops* ops = _ops;
        _ops = nullptr;
        ops->destroy(_storage);
    }

    // Whether a closure of this type is kept inline (no allocation).
    template <class F>
    static constexpr bool FitsInline() {
        return kInline<std::decay_t<F>>;
    }

private:
    struct Ops {
        R (*invoke)(void* storage, A&&... args);
        void (*move)(void* to, void* from) noexcept; // move-constructs into `to`, destroys `from`
        void (*destroy)(void* storage) noexcept;
    };

    template <class Fn>
    static constexpr bool
        kInline = sizeof(Fn) <= Capacity &&
                  alignof(Fn) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<Fn>;

    template <class Fn>
    static constexpr Ops kInlineOps{
        [](void* s, A&&... args) -> R {
            return (*std::launder(static_cast<Fn*>(s)))(std::forward<A>(args)...);
        },
        [](void* to, void* from) noexcept {
            Fn* src = std::launder(static_cast<Fn*>(from));
            ::new (to) Fn(std::move(*src));
            src->~Fn();
        },
        [](void* s) noexcept { std::launder(static_cast<Fn*>(s))->~Fn(); },
    };

    template <class Fn>
    static constexpr Ops kHeapOps{
        [](void* s, A&&... args) -> R { return (**static_cast<Fn**>(s))(std::forward<A>(args)...); },
        [](void* to, void* from) noexcept { ::new (to) Fn*(*static_cast<Fn**>(from)); },
        [](void* s) noexcept { delete *static_cast<Fn**>(s); },
    };

    void MoveFrom(EZFunction& other) noexcept {
        if (!other._ops) return;
        other._ops->move(_storage, other._storage);
        _ops = std::exchange(other._ops, nullptr);
    }

    static_assert(Capacity >= sizeof(void*), "room for at least the heap pointer");

    alignas(std::max_align_t) mutable unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

} // namespace game
