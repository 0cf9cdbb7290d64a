#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

// A small pool of worker threads for data-parallel work on transforms. Jobs must only touch
// the items they are given; the caller waits for completion before the data is used again.
class JobSystem {
public:
    static JobSystem& Get();
    explicit JobSystem(unsigned workers = 0); // 0: hardware threads - 1, at most 4
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // Calls fn(i) for every i in [0, count), split into batches over the workers and the calling
    // thread, and returns when all are done. Small counts run on the caller alone. A Delegate,
    // not a std::function: a job scheduled every frame must not allocate its closure.
    using Job = Delegate<void(size_t)>;
    void ParallelFor(size_t count, Job fn, size_t minBatch = 64);
    unsigned WorkerCount() const { return unsigned(_threads.size()); }

private:
    void WorkerLoop();
    bool RunOneBatch();

    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    const Job* _fn = nullptr;
    size_t _count = 0, _next = 0, _batch = 1, _finished = 0;
    uint64_t _generation = 0;
    bool _stop = false;
};

} // namespace engine
