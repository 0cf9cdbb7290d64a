// Per-frame cost of carried stacks: swaying columns on walking carriers (on and off screen),
// the runner's two passes alone, and carriers handing items over at unstack points while being
// refilled. Also the heap allocations per frame (expected 0 once the pools are warm).

#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "stacking/ICamera.h"
#include "stacking/ServiceStackSystemRunner.h"
#include "stacking/ServiceStackableDatabase.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/UnstackPoint.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"

namespace {

using game::StackableId;
using game::StackComponent;

class BenchCamera : public game::ICamera {
public:
    bool hidden = false;
    engine::Camera& Camera() override { throw std::logic_error("no camera"); }
    engine::Transform& Transform() override { throw std::logic_error("no camera"); }
    void Look(game::CameraState&) override {}
    void Focus(game::CameraState&) override {}
    void Unfocus(game::CameraState&) override {}
    bool CantSee(const engine::Transform&) override { return hidden; }
};

// A world with the stack runner, a database with one item kind, and carriers in a row.
struct Garage {
    std::unique_ptr<engine::World> world;
    BenchCamera camera;
    game::ServiceStackSystemRunner* runner = nullptr;
    game::Stackable* prefab = nullptr;
    std::vector<StackComponent*> stacks;

    Garage(int carriers, int capacity) {
        engine::testing::ResetGlobals();
        world = std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
        auto& db = world->CreateObject("Database").AddComponent<game::ServiceStackableDatabase>();
        runner = &world->CreateObject("Runner").AddComponent<game::ServiceStackSystemRunner>();
        prefab = &world->CreateTemplate("Fuel").AddComponent<game::Stackable>();
        db.Data[StackableId::Fuel] = game::StackableDefinition{prefab, 1};
        game::Locator::Single<game::ICamera>().Attach(&camera);
        for (int s = 0; s < carriers; ++s) {
            engine::Object& carrier = world->CreateObject("Carrier");
            carrier.GetTransform().SetPosition(glm::vec3(float(s) * 3.0f, 0, 0));
            StackComponent& stack = carrier.AddComponent<StackComponent>();
            stack.capacity = capacity;
            stacks.push_back(&stack);
        }
    }
    ~Garage() {
        world.reset();
        engine::testing::ResetGlobals();
    }

    game::PrefabPool<game::Stackable>& Pool() { return game::PrefabPool<game::Stackable>::Instance(*prefab); }
    game::Stackable& Spawn(const glm::vec3& at) {
        auto& pool = Pool();
        game::Stackable& item = pool.Spawn();
        item.Build(&pool, StackableId::Fuel);
        item.Init(at);
        return item;
    }
    void Fill(int items) {
        for (StackComponent* stack : stacks)
            for (int i = 0; i < items; ++i)
                stack->Pick(Spawn(stack->GetTransform().Position()));
        for (int f = 0; f < 20; ++f)
            world->Step();
    }
    // Every carrier walks a small circle.
    void Walk(int frame) {
        for (size_t s = 0; s < stacks.size(); ++s) {
            const float a = 0.05f * float(frame) + float(s);
            stacks[s]->GetTransform().SetPosition(glm::vec3(float(s) * 3.0f + std::cos(a), 0, std::sin(a)));
        }
    }
};

void Report(benchmark::State& state, uint64_t allocations, int carriers) {
    state.counters["allocsPerFrame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["carriers"] = carriers;
}

// Whole frames: 50 carriers of 30 items walking; argument 1 puts them all off screen.
void BM_SwayingStacksFrame(benchmark::State& state) {
    Garage g(50, 30);
    g.Fill(30);
    g.camera.hidden = state.range(0) != 0;
    int frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        g.Walk(frame++);
        const uint64_t before = engine::testing::ThreadAllocations();
        g.world->Step();
        allocations += engine::testing::ThreadAllocations() - before;
    }
    Report(state, allocations, 50);
}
BENCHMARK(BM_SwayingStacksFrame)->Arg(0)->Arg(1);

// The runner's passes alone (unstack checks against 20 points out of reach, then the columns).
void BM_StackRunnerPasses(benchmark::State& state) {
    Garage g(50, 30);
    for (int p = 0; p < 20; ++p) {
        engine::Object& o = g.world->CreateObject("Point");
        o.GetTransform().SetPosition(glm::vec3(float(p) * 8.0f, 0, 40));
        o.AddComponent<game::UnstackPoint>().Needs = {StackableId::Fuel};
    }
    g.Fill(30);
    int frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        g.Walk(frame++);
        const uint64_t before = engine::testing::ThreadAllocations();
        g.runner->Tick();
        g.runner->LateTick();
        allocations += engine::testing::ThreadAllocations() - before;
    }
    Report(state, allocations, 50);
}
BENCHMARK(BM_StackRunnerPasses);

// 50 carriers each standing at an unstack point that takes their fuel, refilled with one item
// a frame from a warm pool: picks, landings, hand-overs and leaving flights in steady state.
void BM_HandOverAtUnstackPoints(benchmark::State& state) {
    Garage g(50, 4);
    for (StackComponent* stack : g.stacks) {
        engine::Object& o = g.world->CreateObject("Point");
        o.GetTransform().SetPosition(stack->GetTransform().Position() + glm::vec3(1, 0, 0));
        o.AddComponent<game::UnstackPoint>().Needs = {StackableId::Fuel};
    }
    auto frame = [&] {
        for (StackComponent* stack : g.stacks) {
            game::Stackable& item = g.Spawn(stack->GetTransform().Position() + glm::vec3(0, 0, 1));
            if (!stack->Pick(item)) item.Remove();
        }
        g.world->Step();
    };
    for (int i = 0; i < 120; ++i)
        frame();
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = engine::testing::ThreadAllocations();
        frame();
        allocations += engine::testing::ThreadAllocations() - before;
    }
    Report(state, allocations, 50);
}
BENCHMARK(BM_HandOverAtUnstackPoints);

} // namespace
