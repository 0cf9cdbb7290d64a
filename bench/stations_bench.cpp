// Per-frame cost of the item stations: 20 emitters and 20 converters (simple ones, or memo
// converters) with 10 carriers in reach of all of them, items going round through their pools.
// Also the heap allocations per frame, 0 in steady state.

#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/StationYard.h"
#include "tests/common/TestWorld.h"

namespace {

struct Bench {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<game::testing::StationYard> yard;

    explicit Bench(bool memo) {
        engine::testing::ResetGlobals();
        engine::Prefs::Get().DeleteAll();
        world = std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
        yard = std::make_unique<game::testing::StationYard>(*world, 20, 20, 10, memo);
        yard->Warm(150);
        // Warm: pools, tween steps and every list at its working size.
        for (int f = 0; f < 1200; ++f)
            world->Step();
    }
    ~Bench() {
        yard.reset();
        world.reset();
        engine::testing::ResetGlobals();
    }
};

void Report(benchmark::State& state, uint64_t allocations) {
    state.counters["allocsPerFrame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

// Whole frames: the stack runner's pass, the tweens of hand-outs, flights and columns.
void BM_StationsFrame(benchmark::State& state) {
    Bench b(state.range(0) != 0);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = engine::testing::ThreadAllocations();
        b.world->Step();
        allocations += engine::testing::ThreadAllocations() - before;
    }
    Report(state, allocations);
}
BENCHMARK(BM_StationsFrame)->Arg(0)->Arg(1)->ArgName("memo");

// The runner's early pass alone: stacks, then 20 emitters, then 20 converters.
void BM_StationsRunnerTick(benchmark::State& state) {
    Bench b(state.range(0) != 0);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = engine::testing::ThreadAllocations();
        b.yard->runner->Tick();
        allocations += engine::testing::ThreadAllocations() - before;
        state.PauseTiming();
        b.world->Step();
        state.ResumeTiming();
    }
    Report(state, allocations);
}
BENCHMARK(BM_StationsRunnerTick)->Arg(0)->Arg(1)->ArgName("memo");

} // namespace
