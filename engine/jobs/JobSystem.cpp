/*
 * Runs an index loop across a pool of threads. ParallelFor publishes one job under _mutex and
 * wakes the workers; they and the caller then claim batches through RunOneBatch until _next
 * reaches _count. There is a single job slot, so one ParallelFor must finish before another
 * starts, and a job must not start one itself.
 */
#include "engine/jobs/JobSystem.h"

#include <algorithm>

namespace engine {

JobSystem& JobSystem::Get() {
    static JobSystem jobs;
    return jobs;
}

JobSystem::JobSystem(unsigned workers) {
    if (workers == 0) {
        const unsigned hw = std::thread::hardware_concurrency();
        workers = std::clamp(hw > 1 ? hw - 1 : 1u, 1u, 4u);
    }
    for (unsigned i = 0; i < workers; ++i) _threads.emplace_back([this] { WorkerLoop(); });
}

JobSystem::~JobSystem() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    for (auto& t : _threads) t.join();
}

bool JobSystem::RunOneBatch() {
    size_t begin, end;
    const Job* fn;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_fn || _next >= _count) return false;
        begin = _next;
        end = std::min(_count, begin + _batch);
        _next = end;
        fn = _fn;
    }
    for (size_t i = begin; i < end; ++i) (*fn)(i);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _finished += end - begin;
        if (_finished == _count) _done.notify_all();
    }
    return true;
}

void JobSystem::WorkerLoop() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The generation check keeps a worker asleep until a new job is published, and the
            // _next check stops a late one waking for a job already handed out.
            _wake.wait(lock, [&] { return _stop || (_generation != seen && _fn && _next < _count); });
            if (_stop) return;
            seen = _generation;
        }
        while (RunOneBatch()) {
        }
    }
}

void JobSystem::ParallelFor(size_t count, Job fn, size_t minBatch) {
    if (count == 0) return;
    if (count <= minBatch || _threads.empty()) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _fn = &fn;
        _count = count;
        _next = 0;
        _finished = 0;
        // About four batches per thread even out uneven work: 10000 items on 4 workers plus the
        // caller give 10000 / 20 + 1 = 501 each.
        _batch = std::max(minBatch, count / ((_threads.size() + 1) * 4) + 1);
        ++_generation;
    }
    _wake.notify_all();
    while (RunOneBatch()) {
    }
    std::unique_lock<std::mutex> lock(_mutex);
    // Workers may still be running their last batches, and _fn points at this call's parameter.
    _done.wait(lock, [&] { return _finished == _count; });
    _fn = nullptr;
}

} // namespace engine
