// Navigation costs: a full mesh build, a rebuild after one obstacle moves, the main thread's share
// of a background update, and the crowd's per-frame update at growing crowd sizes.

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
#include "tests/common/AllocCounter.h"

namespace {

// A 60 x 60 m floor with 30 boxes of 1 to 4 m, some turned, laid out the same way every run; or
// `cells` such garages in a row, 10 m apart.
struct Garage {
    static constexpr float kCellPitch = 70.0f;
    std::unique_ptr<engine::World> world =
        std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
    engine::NavSurface* surface = nullptr;
    std::vector<engine::NavObstacle*> obstacles;
    std::mt19937 rng{7};

    explicit Garage(int cells = 1) {
        for (int c = 0; c < cells; ++c) {
            const float x = CellX(c);
            engine::Object& floor = world->CreateObject("Floor");
            floor.GetTransform().SetPosition({x, 0, 0});
            floor.AddComponent<engine::NavWalkable>().size = {60, 0, 60};
            std::uniform_real_distribution<float> place(-27.0f, 27.0f), extent(1.0f, 4.0f), yaw(0.0f, 90.0f);
            for (int i = 0; i < 30; ++i) {
                engine::Object& o = world->CreateObject("Obstacle");
                o.GetTransform().SetPosition({x + place(rng), 1.0f, place(rng)});
                o.GetTransform().SetEulerAngles({0.0f, i % 3 == 0 ? yaw(rng) : 0.0f, 0.0f});
                auto& obstacle = o.AddComponent<engine::NavObstacle>();
                obstacle.SetSize({extent(rng), 2.0f, extent(rng)});
                obstacles.push_back(&obstacle);
            }
        }
        surface = &world->CreateObject("Navigation").AddComponent<engine::NavSurface>();
        // The first mesh comes from the background; on the virtual clock it is in after a frame.
        world->Step();
    }

    static float CellX(int cell) { return float(cell) * kCellPitch; }

    // A point on the mesh of garage `cell`.
    glm::vec3 RandomPointOnMesh(int cell = 0) {
        std::uniform_real_distribution<float> place(-28.0f, 28.0f);
        engine::NavHit hit;
        while (!engine::NavMesh::SamplePosition({CellX(cell) + place(rng), 0.0f, place(rng)}, 2.2f, &hit)) {
        }
        return hit.position;
    }
};

// Every tile built afresh on the calling thread.
void BM_NavFullBuild60x60With30Obstacles(benchmark::State& state) {
    Garage g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.surface->BuildNow());
    state.counters["polygons"] = double(engine::NavMesh::PolygonCount());
    state.counters["tiles"] = double(g.surface->TilesBuilt()) / double(state.iterations());
}
BENCHMARK(BM_NavFullBuild60x60With30Obstacles)->Unit(benchmark::kMillisecond);

// A level's first mesh: the surface is enabled, the mesh is built in the background and put in
// place in the next frame. Wall time, build thread included.
void BM_NavLevelLoadBuild(benchmark::State& state) {
    Garage g;
    uint32_t tiles = 0;
    for (auto _ : state) {
        g.surface->SetEnabled(false);
        g.surface->SetEnabled(true);
        g.world->Step();
        tiles += g.surface->TilesBuilt();
    }
    state.counters["tiles"] = double(tiles) / double(state.iterations());
}
BENCHMARK(BM_NavLevelLoadBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// One obstacle moves a metre (back and forth), and the update is in place a frame later. Wall
// time, build thread included; only the tiles it touched are built again.
void BM_NavRebuildAfterOneObstacleMoves(benchmark::State& state) {
    Garage g;
    engine::Transform& moved = g.obstacles[5]->GetTransform();
    const glm::vec3 home = moved.Position();
    const uint32_t before = g.surface->TilesBuilt();
    bool away = false;
    for (auto _ : state) {
        away = !away;
        moved.SetPosition(home + (away ? glm::vec3(1, 0, 0) : glm::vec3(0)));
        g.surface->RequestUpdate();
        g.world->Step();
    }
    state.counters["tiles"] = double(g.surface->TilesBuilt() - before) / double(state.iterations());
}
BENCHMARK(BM_NavRebuildAfterOneObstacleMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a background update costs the main thread: taking the snapshot when it is asked for, plus
// the frame that puts the new mesh in place (with 30 agents moved onto it). The worker's own time
// is left out: the benchmark waits for it with the clock stopped.
void BM_NavUpdateMainThreadShare(benchmark::State& state) {
    Garage g;
    for (int i = 0; i < 30; ++i)
        g.world->CreateObject("Agent").AddComponent<engine::NavAgent>().Warp(g.RandomPointOnMesh());
    engine::Transform& moved = g.obstacles[5]->GetTransform();
    const glm::vec3 home = moved.Position();
    bool away = false;
    for (auto _ : state) {
        state.PauseTiming();
        away = !away;
        moved.SetPosition(home + (away ? glm::vec3(1, 0, 0) : glm::vec3(0)));
        state.ResumeTiming();
        g.surface->RequestUpdate();
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        g.world->Step();
    }
}
BENCHMARK(BM_NavUpdateMainThreadShare)->Unit(benchmark::kMicrosecond);

// One frame of a crowd walking between random points, at the same crowding whatever its size: the
// floor grows with the crowd (30 agents on 60 x 60 m). Cost per agent (items) stays flat.
void BM_NavCrowdFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    // As many garages as it takes for about 30 agents each: the crowd grows, what each agent
    // meets and how far it walks do not.
    const int cells = (count + 29) / 30;
    Garage g(cells);
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < count; ++i) {
        auto& a = g.world->CreateObject("Agent").AddComponent<engine::NavAgent>();
        a.Warp(g.RandomPointOnMesh(i % cells));
        a.SetDestination(g.RandomPointOnMesh(i % cells));
        agents.push_back(&a);
    }
    for (int i = 0; i < 120; ++i)
        g.world->Step();
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t at = engine::testing::ThreadAllocations();
        g.world->Step();
        allocations += engine::testing::ThreadAllocations() - at;
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            if (!agents[size_t(i)]->HasPath() && !agents[size_t(i)]->PathPending())
                agents[size_t(i)]->SetDestination(g.RandomPointOnMesh(i % cells));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["agents"] = double(count);
    state.counters["garages"] = double(cells);
    state.counters["allocsPerFrame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_NavCrowdFrame)->Arg(30)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same crowds packed onto the one 60 x 60 m floor: each agent meets more neighbours as the
// crowd grows, up to the crowd's limit of neighbours per agent.
void BM_NavCrowdFrameOnOneFloor(benchmark::State& state) {
    const int count = int(state.range(0));
    Garage g;
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < count; ++i) {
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
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["agents"] = double(count);
}
BENCHMARK(BM_NavCrowdFrameOnOneFloor)->Arg(30)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
