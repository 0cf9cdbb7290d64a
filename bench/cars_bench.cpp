// Per-frame cost of the car road: 30 cars on 3 conveyors past 12 unstack service points, carriers
// bringing items, cars served, parked, driven off and replaced through their pools. Also the heap
// allocations per frame (operator new), 0 in steady state; the physics library's own blocks for a
// car coming back into play are counted by tests/service_points/CarRoadAlloc_test.cpp under ASan.

#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/CarYard.h"
#include "tests/common/TestWorld.h"

namespace {

struct Bench {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<game::testing::CarYard> yard;

    Bench() {
        engine::testing::ResetGlobals();
        engine::Prefs::Get().DeleteAll();
        world = std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
        yard = std::make_unique<game::testing::CarYard>(*world, 3, 10);
        // Warm: every pool, tween step and list at its working size.
        yard->Step(60 * 120);
    }
    ~Bench() {
        yard.reset();
        world.reset();
        engine::testing::ResetGlobals();
    }
};

void BM_CarsFrame(benchmark::State& state) {
    Bench b;
    uint64_t allocations = 0;
    const int before = b.yard->released;
    for (auto _ : state) {
        const uint64_t at = engine::testing::ThreadAllocations();
        b.yard->Step(1);
        allocations += engine::testing::ThreadAllocations() - at;
    }
    state.counters["allocsPerFrame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["carsDrivenOff"] = double(b.yard->released - before);
}
BENCHMARK(BM_CarsFrame)->Iterations(3600);

} // namespace
