/*
 * Measures two per-frame paths, a LoopUtil pass over 1,000 subscribers and a walk over a Filter of
 * 10,000 members, and reports time and heap allocations. Set-up stays outside the timed loops, so
 * the counters show the steady state.
 */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "foundation/Filter.h"
#include "foundation/LoopUtil.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"

namespace {

struct Sub {
    int runs = 0;
    void Run() { ++runs; }
};

// One whole frame of a World whose PreUpdate pass has 1,000 subscribers.
void BM_LoopUtilPass1000(benchmark::State& state) {
    engine::testing::ResetGlobals();
    engine::World world(std::make_unique<engine::VirtualClock>());
    // Sized once and never grown, because the delegates keep the addresses of its elements.
    std::vector<Sub> subs(1000);
    for (auto& s : subs) game::LoopUtil::SubscribePreUpdate(engine::Action::Bind<&Sub::Run>(&s));
    // One untimed frame first, so that first-frame work is left out of the figures.
    world.Step();
    size_t allocations = 0;
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        world.Step();
        allocations += count.Count();
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    // LoopUtil outlives this function, so its subscriptions must go before subs does.
    game::LoopUtil::ResetForTests();
}
BENCHMARK(BM_LoopUtilPass1000);

struct Member {
    int value = 1;
};

void BM_FilterWalk10000(benchmark::State& state) {
    std::vector<Member> members(10000);
    game::Filter<Member> filter;
    for (auto& m : members) filter.Add(&m);
    size_t allocations = 0;
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        int sum = 0;
        for (Member* m : filter) sum += m->value;
        // Keeps the compiler from dropping the walk as unused.
        benchmark::DoNotOptimize(sum);
        allocations += count.Count();
    }
    state.counters["allocs/walk"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_FilterWalk10000);

} // namespace
