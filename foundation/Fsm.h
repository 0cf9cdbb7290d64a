#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/core/RecycledBlocks.h"

namespace game {

template <class TContext, class TState>
class Fsm;

// A state of an Fsm. Transitions are synchronous and may nest: ChangeState from inside Enter
// exits this state and enters the next before Enter returns, so a transition is a state's last step.
template <class TContext, class TState>
class AState {
public:
    virtual ~AState() = default;

    // Customers, tow trucks and cars change state many times a second in a full garage: the
    // memory of states and machines is recycled, so a transition does not reach the heap.
    static void* operator new(std::size_t size) { return engine::RecycledBlocks::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { engine::RecycledBlocks::Give(p, size); }

    TContext& Context() const { return _fsm->Context; }
    void Init(Fsm<TContext, TState>* fsm) { _fsm = fsm; }

    void ChangeState(std::unique_ptr<TState> next) { _fsm->SetState(std::move(next)); }
    // Enters a fresh T: states are never reused.
    template <class T>
    void ChangeState() {
        ChangeState(std::make_unique<T>());
    }

    virtual void Enter() {}
    virtual void Exit() {}

protected:
    Fsm<TContext, TState>* _fsm = nullptr;

private:
    friend class Fsm<TContext, TState>;
    // The state retired before this one, kept alive with it (see Fsm::EnterState).
    std::unique_ptr<AState> _retiredBefore;
};

// One current state; Exit of the old, then Init and Enter of the new.
template <class TContext, class TState>
class Fsm {
public:
    Fsm(TContext ctx, std::unique_ptr<TState> initState, std::function<void(TState&)> observer = {})
        : Context(std::move(ctx)), onEnter(std::move(observer)) {
        EnterState(std::move(initState));
    }
    Fsm(const Fsm&) = delete;
    Fsm& operator=(const Fsm&) = delete;
    ~Fsm() {
        // The newest first, as the chain of retired states unwinds.
        _state.reset();
        _retired.reset();
    }

    static void* operator new(std::size_t size) { return engine::RecycledBlocks::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { engine::RecycledBlocks::Give(p, size); }

    TContext Context;
    // Told of every state about to be entered (diagnostics: the headless run prints them).
    std::function<void(TState&)> onEnter;

    TState* State() const { return _state.get(); }

    void SetState(std::unique_ptr<TState> next) {
        if (!next) throw std::invalid_argument("cannot enter an empty state");
        if (_state) _state->Exit();
        EnterState(std::move(next));
    }

    void EnterState(std::unique_ptr<TState> next) {
        if (!next) throw std::invalid_argument("cannot enter an empty state");
        // A replaced state may still be running (it called ChangeState from its own Enter or from
        // a callback), so it is kept alive until a later top-level transition begins.
        if (_depth == 0) _retired.reset();
        if (_state) {
            _state->_retiredBefore = std::move(_retired);
            _retired = std::move(_state);
        }
        ++_depth;
        _state = std::move(next);
        TState* entered = _state.get();
        try {
            entered->Init(this);
            if (onEnter) onEnter(*entered);
            entered->Enter();
        } catch (...) {
            --_depth;
            throw;
        }
        --_depth;
    }

private:
    std::unique_ptr<TState> _state;
    // Replaced states still alive, newest first, each holding the one before (a chain rather
    // than a list: a machine made fresh must not allocate for it).
    std::unique_ptr<AState<TContext, TState>> _retired;
    int _depth = 0;
};

} // namespace game
