#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig>
class Delegate;

// A callback that compares like "the same method on the same object": two delegates are equal
// when they call the same function with the same bound target (or the same captured values).
// It never allocates; closures must be trivially copyable and at most two pointers in size.
template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;

    // A member function bound to an object: Delegate<void()>::Bind<&Foo::Tick>(this). The target
    // is taken as the method's own class, so binding through a derived pointer compares equal
    // to binding through the base.
    template <auto Method, class T>
    static Delegate Bind(T* target) {
        using C = typename MemberClass<decltype(Method)>::type;
        C* self = static_cast<C*>(target);
        Delegate d;
        std::memcpy(d._storage, &self, sizeof(C*));
        d._invoke = &InvokeMember<Method, C>;
        return d;
    }

    // A free function, or a small capturing lambda ([this], [this, index]).
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> && std::is_invocable_r_v<R, F&, A...>)
    Delegate(F f) { // NOLINT: implicit on purpose, like a function pointer
        using Fn = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Fn> || std::is_function_v<std::remove_pointer_t<Fn>>) {
            auto* fn = static_cast<R (*)(A...)>(f);
            std::memcpy(_storage, &fn, sizeof(fn));
            _invoke = &InvokeFunction;
        } else {
            static_assert(std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>,
                          "Delegate closures must be trivially copyable (capture pointers and values)");
            static_assert(sizeof(Fn) <= sizeof(_storage), "Delegate closure too large");
            static_assert(alignof(Fn) <= alignof(void*), "Delegate closure over-aligned");
            new (_storage) Fn(std::move(f));
            _invoke = &InvokeClosure<Fn>;
        }
    }

    R operator()(A... args) const { return _invoke(*this, std::forward<A>(args)...); }
    explicit operator bool() const { return _invoke != nullptr; }

    // The bound object of a member delegate (or the first captured word of a closure).
    const void* Target() const {
        const void* t = nullptr;
        std::memcpy(&t, _storage, sizeof(t));
        return t;
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a._invoke == b._invoke && std::memcmp(a._storage, b._storage, sizeof(_storage)) == 0;
    }

private:
    using Invoker = R (*)(const Delegate&, A...);

    template <class M>
    struct MemberClass;
    template <class C, class MR, class... MA>
    struct MemberClass<MR (C::*)(MA...)> {
        using type = C;
    };
    template <class C, class MR, class... MA>
    struct MemberClass<MR (C::*)(MA...) const> {
        using type = const C;
    };
    template <class C, class MR, class... MA>
    struct MemberClass<MR (C::*)(MA...) noexcept> {
        using type = C;
    };

    template <auto Method, class T>
    static R InvokeMember(const Delegate& d, A... args) {
        T* target;
        std::memcpy(&target, d._storage, sizeof(T*));
        return (target->*Method)(std::forward<A>(args)...);
    }
    static R InvokeFunction(const Delegate& d, A... args) {
        R (*fn)(A...);
        std::memcpy(&fn, d._storage, sizeof(fn));
        return fn(std::forward<A>(args)...);
    }
    template <class Fn>
    static R InvokeClosure(const Delegate& d, A... args) {
        return (*std::launder(reinterpret_cast<const Fn*>(d._storage)))(std::forward<A>(args)...);
    }

    alignas(void*) unsigned char _storage[2 * sizeof(void*)]{};
    Invoker _invoke = nullptr;
};

using Action = Delegate<void()>;

} // namespace engine
