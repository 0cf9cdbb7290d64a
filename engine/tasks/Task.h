#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/RecycledBlocks.h"

namespace engine {

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
    // A task's frame is made when it starts and dropped when it ends, many times a second in
    // play: frames are recycled by size, so starting a task does not reach the heap.
    static void* operator new(std::size_t size) { return RecycledBlocks::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { RecycledBlocks::Give(p, size); }

    std::coroutine_handle<> continuation = std::noop_coroutine();
    std::exception_ptr exception;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            return h.promise().continuation;
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

} // namespace detail

// A lazy coroutine. It starts when awaited (co_await task) or when handed to the scheduler
// (Spawn). Move-only; destroying an unfinished Task that was never started is allowed.
// Note: pass coroutine state by value; a capturing lambda written inside a co_await expression
// is destroyed twice by g++ 12, so bind it to a local first.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Task() { Destroy(); }

    bool Done() const { return !_h || _h.done(); }
    bool Valid() const { return static_cast<bool>(_h); }

    bool await_ready() const noexcept { return !_h || _h.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        _h.promise().continuation = caller;
        return _h;
    }
    T await_resume() {
        if (_h.promise().exception) std::rethrow_exception(_h.promise().exception);
        if constexpr (!std::is_void_v<T>) return std::move(*_h.promise().value);
    }

    Handle Release() { return std::exchange(_h, {}); }

private:
    void Destroy() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

template <class T>
Task<T> detail::Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> detail::Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

enum class Clock { Scaled, Unscaled };

struct TaskId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TaskId, TaskId) = default;
};

// Runs fire-and-forget tasks on the frame loop. Continuations resume in the Update phase's
// "Tasks" entry; work queued while it runs resumes in the next frame. An exception that leaves a
// root task is logged once and ends that task only.
class TaskScheduler {
public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    ~TaskScheduler() { Clear(); }

    // Starts the task now (it runs until its first wait) and keeps it until it finishes. With an
    // owner, the task is dropped, unresumed, once the owner has been destroyed.
    TaskId Spawn(Task<void> task, const Handled* owner = nullptr);
    // Drops a task without resuming it again; does nothing if it already finished.
    void Cancel(TaskId id);
    bool IsRunning(TaskId id) const { return _roots.count(id.value) != 0; }
    size_t Count() const { return _roots.size(); }

    void Tick();
    // Drops every pending task (World teardown).
    void Clear();

    // Used by the awaiters.
    void QueueNextFrame(std::coroutine_handle<> h);
    void QueueDelay(std::coroutine_handle<> h, double seconds, Clock clock);
    void QueueUntil(std::coroutine_handle<> h, std::function<bool()> pred);

private:
    struct Root {
        std::coroutine_handle<detail::Promise<void>> handle;
        Handle owner;
        bool hasOwner = false;
        bool cancelled = false;
    };
    struct Waiting {
        std::coroutine_handle<> handle;
        uint32_t root = 0;
        enum Kind { NextFrame, Delay, Until } kind = NextFrame;
        double wakeAt = 0;
        Clock clock = Clock::Scaled;
        std::function<bool()> pred;
    };

    void Resume(uint32_t root, std::coroutine_handle<> h);
    void Finish(uint32_t root);
    bool ShouldDrop(uint32_t root) const;

    using Roots = std::unordered_map<uint32_t, Root>;
    // Takes a finished or dropped root out, keeping its node for the next Spawn.
    void Forget(Roots::iterator it);

    Roots _roots;
    std::vector<Roots::node_type> _spareRoots;
    std::vector<Waiting> _waiting;
    std::vector<Waiting> _incoming;
    // The waits being resumed by Tick.
    std::vector<Waiting> _resuming;
    uint32_t _nextId = 1;
    uint32_t _currentRoot = 0;
    bool _ticking = false;
};

// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes after `ms` milliseconds of scaled (pausable) or unscaled time.
struct Delay {
    explicit Delay(double ms, Clock clock = Clock::Scaled) : _seconds(ms / 1000.0), _clock(clock) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}

private:
    double _seconds;
    Clock _clock;
};

// Resumes on the first frame on which `pred` is true (checked once per frame; true at once
// continues without waiting).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> pred) : _pred(std::move(pred)) {}
    bool await_ready() const { return _pred(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    std::function<bool()> _pred;
};

// Fire-and-forget on the current World's scheduler.
TaskId Spawn(Task<void> task, const Handled* owner = nullptr);

} // namespace engine
