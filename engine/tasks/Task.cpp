/*
 * Drives detached coroutines from the frame loop. A root runs at once until its first wait, whose
 * awaiter queues the suspended handle under the id of the root being resumed. Each tick merges
 * newly queued waits with the standing ones, drops those whose root is gone, cancelled or has lost
 * its owner, and resumes the ready ones. After a resume, a check destroys the root's frame if it
 * finished or cancelled itself. The scheduler owns root frames, so a frame and its map entry must
 * go together.
 */
#include "engine/tasks/Task.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

TaskId TaskScheduler::Spawn(Task<void> task, const Handled* owner) {
    // An empty task yields id 0, which tests false; real ids start at 1.
    if (!task.Valid()) return {};
    const uint32_t id = _nextId++;
    Root root;
    // Ownership of the frame moves here, so the destructor of the Task parameter does not destroy
    // it.
    root.handle = task.Release();
    if (owner) {
        root.owner = owner->GetHandle();
        root.hasOwner = true;
    }
    auto h = root.handle;
    if (_spareRoots.empty()) {
        _roots.emplace(id, root);
    } else {
        Roots::node_type node = std::move(_spareRoots.back());
        _spareRoots.pop_back();
        // A node's key may be changed only while it is outside the map; reusing the node saves
        // allocating one.
        node.key() = id;
        node.mapped() = root;
        _roots.insert(std::move(node));
    }
    // The task may finish inside this call, so the id returned below can already be unknown to
    // IsRunning.
    Resume(id, h);
    return TaskId{id};
}

void TaskScheduler::Forget(Roots::iterator it) {
    // A scene of tasks starts and ends a handful at a time; that many spare nodes do.
    constexpr size_t kSpareLimit = 64;
    if (_spareRoots.size() < kSpareLimit)
        _spareRoots.push_back(_roots.extract(it));
    else
        _roots.erase(it);
}

void TaskScheduler::Resume(uint32_t root, std::coroutine_handle<> h) {
    // A running task may spawn another. Restoring the outer id keeps the waits it queues
    // afterwards filed under its own root.
    const uint32_t outer = _currentRoot;
    _currentRoot = root;
    h.resume();
    _currentRoot = outer;
    Finish(root);
}

void TaskScheduler::Finish(uint32_t id) {
    auto it = _roots.find(id);
    if (it == _roots.end()) return;
    Root& r = it->second;
    // A resume also returns when the task merely suspends; such a root stays in the map unless it
    // was cancelled meanwhile.
    if (!r.handle.done()) {
        if (r.cancelled) {
            // Cancelled from inside itself: drop its wait too.
            auto drop = [id](const Waiting& w) { return w.root == id; };
            std::erase_if(_waiting, drop);
            std::erase_if(_incoming, drop);
            r.handle.destroy();
            Forget(it);
        }
        return;
    }
    if (auto ex = r.handle.promise().exception) {
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            LogError(std::string("task failed: ") + e.what());
        } catch (...) {
            LogError("task failed with an unknown error");
        }
    }
    r.handle.destroy();
    Forget(it);
}

bool TaskScheduler::ShouldDrop(uint32_t id) const {
    auto it = _roots.find(id);
    // A missing root means its frame is already destroyed, so a leftover wait holds a dangling
    // handle and must not be resumed.
    if (it == _roots.end()) return true;
    const Root& r = it->second;
    return r.cancelled || (r.hasOwner && !detail::Lookup(r.owner));
}

void TaskScheduler::Cancel(TaskId id) {
    auto it = _roots.find(id.value);
    if (it == _roots.end()) return;
    // During a tick the root's wait may sit in the list being walked, which the erases below do
    // not reach. The mark lets ShouldDrop catch it there.
    it->second.cancelled = true;
    // While it runs, or while waits are being resumed, it is dropped at the next safe point.
    if (_currentRoot == id.value || _ticking) return;
    auto drop = [id](const Waiting& w) { return w.root == id.value; };
    std::erase_if(_waiting, drop);
    std::erase_if(_incoming, drop);
    it->second.handle.destroy();
    Forget(it);
}

void TaskScheduler::Tick() {
    // Work queued from here on waits for the next frame.
    _waiting.insert(_waiting.end(), std::make_move_iterator(_incoming.begin()), std::make_move_iterator(_incoming.end()));
    _incoming.clear();
    if (_waiting.empty()) {
        // Cancelled roots without a wait can still be pending.
        return;
    }
    const bool outer = _ticking;
    _ticking = true;
    Time& time = World::Current().GetTime();
    // The two lists trade places and both keep their capacity: a frame of waits allocates nothing.
    // A tick run from inside a resumed task (a nested frame) takes a list of its own.
    std::vector<Waiting> nested;
    std::vector<Waiting>& current = outer ? nested : _resuming;
    current.swap(_waiting);
    for (size_t i = 0; i < current.size(); ++i) {
        Waiting& w = current[i];
        if (ShouldDrop(w.root)) {
            auto it = _roots.find(w.root);
            if (it != _roots.end()) {
                it->second.handle.destroy();
                Forget(it);
            }
            continue;
        }
        bool ready = true;
        if (w.kind == Waiting::Delay) {
            const double now = w.clock == Clock::Scaled ? time.ScaledTime() : time.UnscaledTime();
            // The small slack keeps rounding in the time sum from delaying a wake by a whole
            // frame.
            ready = now + 1e-9 >= w.wakeAt;
        } else if (w.kind == Waiting::Until) {
            try {
                ready = w.pred();
            } catch (const std::exception& e) {
                LogError(std::string("task wait condition failed: ") + e.what());
                auto it = _roots.find(w.root);
                if (it != _roots.end()) {
                    it->second.handle.destroy();
                    Forget(it);
                }
                continue;
            }
        }
        if (!ready) {
            // The swap left this list without the waits being walked, so an unready one is kept
            // for the next tick and not checked again in this one.
            _waiting.push_back(std::move(w));
            continue;
        }
        Resume(w.root, w.handle);
    }
    current.clear();
    _ticking = outer;
    // Roots cancelled while ticking and still waiting are dropped now.
    std::vector<uint32_t> dead;
    // Ids are collected first because Cancel erases from the map being iterated. In a nested tick
    // Cancel still only marks, and the outer tick does the dropping.
    for (auto& [id, r] : _roots)
        if (r.cancelled) dead.push_back(id);
    for (uint32_t id : dead) Cancel(TaskId{id});
}

void TaskScheduler::Clear() {
    _waiting.clear();
    _incoming.clear();
    // The map is emptied before any frame is destroyed, so a destructor inside a frame that calls
    // Cancel finds no root and cannot destroy it twice.
    auto roots = std::move(_roots);
    _roots.clear();
    for (auto& [id, r] : roots) r.handle.destroy();
}

void TaskScheduler::QueueNextFrame(std::coroutine_handle<> h) {
    _incoming.push_back(Waiting{h, _currentRoot, Waiting::NextFrame, 0, Clock::Scaled, {}});
}

void TaskScheduler::QueueDelay(std::coroutine_handle<> h, double seconds, Clock clock) {
    Time& time = World::Current().GetTime();
    const double base = clock == Clock::Scaled ? time.ScaledTime() : time.UnscaledTime();
    // The deadline is fixed when the wait is queued: Delay(250) begun at 10.0 s adds 0.25 and
    // wakes on the first tick where the same clock reaches 10.25.
    _incoming.push_back(Waiting{h, _currentRoot, Waiting::Delay, base + seconds, clock, {}});
}

void TaskScheduler::QueueUntil(std::coroutine_handle<> h, std::function<bool()> pred) {
    _incoming.push_back(Waiting{h, _currentRoot, Waiting::Until, 0, Clock::Scaled, std::move(pred)});
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const { World::Current().Tasks().QueueNextFrame(h); }
void Delay::await_suspend(std::coroutine_handle<> h) const {
    World::Current().Tasks().QueueDelay(h, _seconds, _clock);
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) { World::Current().Tasks().QueueUntil(h, std::move(_pred)); }

TaskId Spawn(Task<void> task, const Handled* owner) { return World::Current().Tasks().Spawn(std::move(task), owner); }

} // namespace engine
