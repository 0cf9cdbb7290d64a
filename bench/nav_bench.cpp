// Navigation costs: a full mesh build, the main thread's share of a background update, and the
// crowd's per-frame update.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"

namespace {

// A 60 x 60 m floor with 30 boxes of 1 to 4 m, some turned, laid out the same way every run.
struct Garage {
    std::unique_ptr<engine::World> world =
        std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
    engine::NavSurface* surface = nullptr;
    std::mt19937 rng{7};

    Garage() {
        world->CreateObject("Floor").AddComponent<engine::NavWalkable>().size = {60, 0, 60};
        std::uniform_real_distribution<float> place(-27.0f, 27.0f), extent(1.0f, 4.0f), yaw(0.0f, 90.0f);
        for (int i = 0; i < 30; ++i) {
            engine::Object& o = world->CreateObject("Obstacle");
            o.GetTransform().SetPosition({place(rng), 1.0f, place(rng)});
            o.GetTransform().SetEulerAngles({0.0f, i % 3 == 0 ? yaw(rng) : 0.0f, 0.0f});
            o.AddComponent<engine::NavObstacle>().SetSize({extent(rng), 2.0f, extent(rng)});
        }
        surface = &world->CreateObject("Navigation").AddComponent<engine::NavSurface>();
    }

    glm::vec3 RandomPointOnMesh() {
        std::uniform_real_distribution<float> place(-28.0f, 28.0f);
        engine::NavHit hit;
        while (!engine::NavMesh::SamplePosition({place(rng), 0.0f, place(rng)}, 2.2f, &hit)) {
        }
        return hit.position;
    }
};

void BM_NavBuild60x60With30Obstacles(benchmark::State& state) {
    Garage g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.surface->BuildNow());
    state.counters["polygons"] = double(engine::NavMesh::PolygonCount());
}
BENCHMARK(BM_NavBuild60x60With30Obstacles)->Unit(benchmark::kMillisecond);

// What a background update costs the main thread: taking the snapshot when it is asked for, plus
// the frame that puts the new mesh in place (with 30 agents moved onto it). The worker's own time
// is left out: the benchmark sleeps while it builds.
void BM_NavUpdateMainThreadShare(benchmark::State& state) {
    Garage g;
    for (int i = 0; i < 30; ++i)
        g.world->CreateObject("Agent").AddComponent<engine::NavAgent>().Warp(g.RandomPointOnMesh());
    const auto t0 = std::chrono::steady_clock::now();
    g.surface->BuildNow();
    const auto buildTime = std::chrono::steady_clock::now() - t0;
    int late = 0;
    for (auto _ : state) {
        g.surface->RequestUpdate();
        state.PauseTiming();
        std::this_thread::sleep_for(buildTime * 3 + std::chrono::milliseconds(2));
        state.ResumeTiming();
        g.world->Step();
        state.PauseTiming();
        if (g.surface->IsBuilding()) ++late;
        while (g.surface->IsBuilding()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g.world->Step();
        }
        state.ResumeTiming();
    }
    state.counters["lateSwaps"] = double(late);
}
BENCHMARK(BM_NavUpdateMainThreadShare)->Unit(benchmark::kMicrosecond);

// One frame of a crowd walking between random points on the garage floor.
void BM_NavCrowdFrame(benchmark::State& state) {
    Garage g;
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        auto& a = g.world->CreateObject("Agent").AddComponent<engine::NavAgent>();
        a.Warp(g.RandomPointOnMesh());
        a.SetDestination(g.RandomPointOnMesh());
        agents.push_back(&a);
    }
    for (int i = 0; i < 120; ++i)
        g.world->Step();
    for (auto _ : state) {
        g.world->Step();
        state.PauseTiming();
        for (engine::NavAgent* a : agents)
            if (!a->HasPath() && !a->PathPending()) a->SetDestination(g.RandomPointOnMesh());
        state.ResumeTiming();
    }
    state.counters["agents"] = double(state.range(0));
}
BENCHMARK(BM_NavCrowdFrame)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
