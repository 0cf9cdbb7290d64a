// Per-frame cost of the tween engine with many tweens alive at once, and the heap allocations
// per frame (expected 0 once the pools are warm).

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "tween/EZ.h"

#define TWEEN_ALLOC_COUNT_DEFINE_OPERATORS
#include "tests/common/AllocCounter.h"

using game::EZ;
using game::EZData;

namespace {

void ReportAllocations(benchmark::State& state, size_t allocations, int tweens) {
    state.counters["allocsPerFrame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = tweens;
}

// An empty frame, to read the others against.
void BM_EmptyFrame(benchmark::State& state) {
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    size_t allocations = 0;
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        world.Step();
        allocations += count.Count();
    }
    ReportAllocations(state, allocations, 0);
}
BENCHMARK(BM_EmptyFrame);

// N looping tweens, each ticked once per frame with an eased write.
void BM_ConcurrentTweens(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    std::vector<float> values(size_t(n), 0.0f);
    std::vector<EZ> tweens;
    tweens.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        float* v = &values[size_t(i)];
        tweens.push_back(
            EZ::Spawn().Loop().Tween(0.5f + 0.001f * float(i), [v](EZData d) { *v = d.QuadInOut(); }));
    }
    world.Step();
    size_t allocations = 0;
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        world.Step();
        allocations += count.Count();
    }
    benchmark::DoNotOptimize(values.data());
    ReportAllocations(state, allocations, n);
    for (EZ& t : tweens)
        t.Clear();
}
BENCHMARK(BM_ConcurrentTweens)->Arg(1000);

// N short chains (wait, move, land) that are spawned again as soon as they end, as flying items
// are: steps and tweens come from the pools.
void BM_ConcurrentChainsRespawning(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    std::vector<float> values(size_t(n), 0.0f);
    std::vector<EZ> tweens(static_cast<size_t>(n));
    auto respawn = [&] {
        for (int i = 0; i < n; ++i) {
            EZ& t = tweens[size_t(i)];
            if (t.IsRunning()) continue;
            float* v = &values[size_t(i)];
            t = EZ::Spawn()
                    .Delay(0.01f * float(i % 10))
                    .Tween(0.2f, [v](EZData d) { *v = d.BackOut(); })
                    .Call([v](EZData) { *v = 1.0f; });
        }
    };
    // Warm the pools: a full generation of chains ends and is replaced.
    for (int frame = 0; frame < 60; ++frame) {
        respawn();
        world.Step();
    }
    size_t allocations = 0;
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        respawn();
        world.Step();
        allocations += count.Count();
    }
    benchmark::DoNotOptimize(values.data());
    ReportAllocations(state, allocations, n);
    for (EZ& t : tweens)
        t.Clear();
}
BENCHMARK(BM_ConcurrentChainsRespawning)->Arg(1000);

} // namespace
