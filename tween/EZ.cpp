#include "tween/EZ.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/ScopedHook.h"
#include "engine/core/World.h"
#include "tween/EZRing.h"

namespace game {

struct EZ::State {
    // Room for the usual short chains; grows for longer ones and keeps its size when reused.
    EZRing<EZStep*> _queue{13};
    // When the head step began, in unscaled seconds since start. Double, so that long sessions
    // keep sub-frame precision.
    double _stepOrigin = 0.0;
    uint32_t _refs = 0;
    // Bumped by every Clear, so that a tick or Forward in progress knows to stop.
    uint32_t _epoch = 0;
    bool _isLooped = false;
    // Has a run loop: ticked once per frame until the queue is empty.
    bool _run = false;
    // In the runner's list, which holds a reference.
    bool _listed = false;
};

// Ticks every running tween once per frame. One per process; it hooks itself into the current
// World the first time a tween starts there, and lets go of everything when that World goes.
class EZRunner {
public:
    using State = EZ::State;

    static EZRunner& Get() {
        // Never destroyed: tweens held in static storage may still be released during exit.
        static auto& runner = *new EZRunner();
        return runner;
    }

    State* NewState() {
        if (_freeStates.empty()) return new State();
        State* s = _freeStates.back();
        _freeStates.pop_back();
        return s;
    }
    static void AddRef(State* s) { ++s->_refs; }
    void Release(State* s) {
        if (--s->_refs != 0) return;
        ClearState(*s); // normally empty already: only running tweens hold steps, and they are listed
        s->_stepOrigin = 0.0;
        _freeStates.push_back(s);
    }

    // The frame's unscaled time (the sum of the frames' unscaled steps).
    static double Now() { return engine::Time::Get().UnscaledTime(); }

    // Makes sure the current World ticks tweens; throws when there is no World.
    void EnsureAttached() { engine::World::Current().System<WorldLink>(); }

    void Start(State& s) {
        s._run = true;
        s._stepOrigin = Now();
        if (!s._listed) {
            s._listed = true;
            AddRef(&s);
            _running.push_back(&s);
        }
    }

    static void Recycle(EZStep* step) {
        if (step->_busy)
            step->_orphaned = true;
        else
            EZStepPool::Remove(step);
    }

    static void ClearState(State& s) {
        ++s._epoch;
        s._isLooped = false;
        s._run = false;
        while (!s._queue.Empty())
            Recycle(s._queue.PopFront());
    }

    // Calls a step's callback; the step stays valid while it runs even if its tween is cleared.
    static void Invoke(EZStep& step, EZData data) {
        BusyScope busy(step);
        step.Action(std::move(data));
    }
    static bool Ask(EZStep& step) {
        if (!step._until) return true;
        BusyScope busy(step);
        return step._until();
    }

    static void Unloop(State& s) {
        s._isLooped = false;
        for (size_t i = 0; i < s._queue.Size(); ++i)
            if (s._queue[i]->_kind == EZStep::Kind::LoopMarker) s._queue[i]->_kind = EZStep::Kind::Plain;
    }

private:
    // The "Tweens" entry of one World (a World system), just before its Gui.
    struct WorldLink {
        explicit WorldLink(engine::World& world)
            : hook(world,
                   world.AddHook(
                       engine::Phase::PostLateUpdate, "Tweens", [&world] { EZRunner::Get().TickAll(world); },
                       engine::HookPlace::Before, world.Entry(engine::WorldEntry::Gui))) {}
        ~WorldLink() { EZRunner::Get().Detach(); }
        engine::ScopedHook hook;
    };
    struct BusyScope {
        explicit BusyScope(EZStep& s) : step(s) { ++step._busy; }
        ~BusyScope() {
            if (--step._busy == 0 && step._orphaned) EZStepPool::Remove(&step);
        }
        EZStep& step;
    };

    // The World is going: its tweens stop without another call.
    void Detach() {
        std::vector<State*> running;
        running.swap(_running);
        for (State* s : running) {
            ClearState(*s);
            s->_listed = false;
            Release(s);
        }
    }

    // Per frame: one time read for all, one tick per running tween. Allocates nothing once the
    // list has reached its size.
    void TickAll(engine::World& world) {
        const double now = world.GetTime().UnscaledTime();
        // Tweens started by these callbacks get their first tick next frame.
        const size_t n = _running.size();
        for (size_t i = 0; i < n; ++i) {
            State& s = *_running[i];
            if (!s._run) continue;
            try {
                TickOne(s, now);
            } catch (...) {
                // A failed callback (often an animated object that was destroyed) ends its own
                // tween only, silently.
                ClearState(s);
            }
        }
        size_t kept = 0;
        for (size_t i = 0; i < _running.size(); ++i) {
            State* s = _running[i];
            if (s->_run) {
                _running[kept++] = s;
            } else {
                s->_listed = false;
                Release(s);
            }
        }
        _running.resize(kept);
    }

    static float Progress(double elapsed, float duration) {
        // Below 1 while running, even where the float rounds up.
        constexpr float belowOne = 1.0f - FLT_EPSILON / 2;
        return std::min(static_cast<float>(elapsed / duration), belowOne);
    }

    void TickOne(State& s, double now) {
        EZ self(&s);
        const uint32_t epoch = s._epoch;
        size_t zeroLengthRun = 0;
        while (!s._queue.Empty()) {
            EZStep& step = *s._queue.Front();
            if (step._kind == EZStep::Kind::Wait) {
                const bool met = Ask(step);
                if (s._epoch != epoch) return;
                if (met) {
                    s._stepOrigin = now;
                    FinishHead(s);
                    if (s._queue.Empty()) s._run = false;
                }
                return;
            }
            const double elapsed = std::max(0.0, now - s._stepOrigin);
            if (elapsed < step.Duration) {
                if (step.Action) Invoke(step, EZData{self, Progress(elapsed, step.Duration), float(elapsed)});
                return;
            }
            if (step.Action) {
                Invoke(step, EZData{self, 1.0f, step.Duration});
                if (s._epoch != epoch) return; // cleared (or forwarded) by the callback
            } else if (step._kind == EZStep::Kind::LoopMarker) {
                s._isLooped = true;
            }
            s._stepOrigin += step.Duration;
            zeroLengthRun = step.Duration > 0.0f ? 0 : zeroLengthRun + 1;
            FinishHead(s);
            // A repeating cycle of zero-length steps only: go round once per frame, not forever.
            if (s._isLooped && zeroLengthRun >= s._queue.Size()) return;
        }
        s._run = false;
    }

    static void FinishHead(State& s) {
        EZStep* step = s._queue.PopFront();
        if (s._isLooped)
            s._queue.PushBack(step);
        else
            Recycle(step);
    }

    std::vector<State*> _running;
    std::vector<State*> _freeStates;
};

EZ::EZ(State* state) noexcept : _state(state) {
    if (_state) EZRunner::AddRef(_state);
}
EZ::EZ(const EZ& other) noexcept : EZ(other._state) {}
EZ::EZ(EZ&& other) noexcept : _state(std::exchange(other._state, nullptr)) {}
EZ& EZ::operator=(const EZ& other) noexcept {
    if (other._state) EZRunner::AddRef(other._state);
    if (_state) EZRunner::Get().Release(_state);
    _state = other._state;
    return *this;
}
EZ& EZ::operator=(EZ&& other) noexcept {
    if (this != &other) {
        if (_state) EZRunner::Get().Release(_state);
        _state = std::exchange(other._state, nullptr);
    }
    return *this;
}
EZ::~EZ() {
    if (_state) EZRunner::Get().Release(_state);
}

EZ EZ::Spawn() {
    return EZ(EZRunner::Get().NewState());
}

EZ::State& EZ::Require() const {
    if (!_state) throw std::logic_error("no tween here: make one with EZ::Spawn()");
    return *_state;
}

EZ& EZ::Append(EZStep* step) {
    State& s = *_state;
    s._queue.PushBack(step);
    if (!s._run) EZRunner::Get().Start(s);
    return *this;
}

EZ& EZ::Tween(float duration, EZAction action) {
    Require();
    EZRunner::Get().EnsureAttached();
    if (!(duration > 0.0f)) duration = 0.0f; // negative and NaN would shift the steps after it
    return Append(EZStepPool::Get(std::move(action), duration));
}

EZ& EZ::Wait(EZCondition condition) {
    Require();
    EZRunner::Get().EnsureAttached();
    EZStep* step = EZStepPool::Get(nullptr, FLT_MAX);
    step->_until = std::move(condition);
    step->_kind = EZStep::Kind::Wait;
    return Append(step);
}

EZ& EZ::Loop() {
    Require();
    EZRunner::Get().EnsureAttached();
    EZStep* step = EZStepPool::Get(nullptr, 0.0f);
    step->_kind = EZStep::Kind::LoopMarker;
    return Append(step);
}

void EZ::Unloop() {
    if (_state) EZRunner::Unloop(*_state);
}

void EZ::Clear() {
    if (_state) EZRunner::ClearState(*_state);
}

void EZ::Forward() {
    if (!_state) return;
    EZ self(*this);
    State& s = *_state;
    const uint32_t epoch = s._epoch;
    const size_t count = s._queue.Size();
    try {
        for (size_t i = 0; i < count && s._epoch == epoch; ++i) {
            EZStep& step = *s._queue[i];
            if (step.Action) EZRunner::Invoke(step, EZData{self, 1.0f, step.Duration});
        }
    } catch (...) {
        // As in a tick: a failed callback ends the tween silently.
    }
    EZRunner::ClearState(s);
}

bool EZ::IsRunning() const noexcept {
    return _state && _state->_run;
}
size_t EZ::StepCount() const noexcept {
    return _state ? _state->_queue.Size() : 0;
}
bool EZ::IsLooped() const noexcept {
    return _state && _state->_isLooped;
}

} // namespace game
