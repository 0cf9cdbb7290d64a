// Ray casts and physics steps at the sizes a level reaches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/RopeLink.h"

using namespace engine;

namespace {

struct Scene {
    World world{std::make_unique<VirtualClock>(0.02)};
    std::vector<Object*> objects;
    std::vector<glm::vec3> origins, directions;
    std::vector<LayerMask> masks;
    std::vector<float> lengths;

    explicit Scene(int colliders, int rays) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-50, 50), unit(0, 1);
        const int layers[] = {Layers::Default, Layers::Cars, Layers::TowTruck, Layers::Player,
                              Layers::IgnoreRaycast};
        for (int i = 0; i < colliders; ++i) {
            Object& o = world.CreateObject("C" + std::to_string(i));
            o.SetLayer(layers[i % 5]);
            o.GetTransform().SetPosition({pos(rng), unit(rng) * 2, pos(rng)});
            o.GetTransform().SetEulerAngles({0, unit(rng) * 360, 0});
            switch (i % 3) {
            case 0:
                o.AddComponent<BoxCollider>().SetSize({2, 1.5f, 4});
                break;
            case 1:
                o.AddComponent<SphereCollider>().SetRadius(1);
                break;
            default:
                o.AddComponent<CapsuleCollider>().SetRadius(0.4f);
                break;
            }
            objects.push_back(&o);
        }
        // The game's rays: 6 m "is something in front of me" tests against one layer, 5 m winch
        // tests, and unlimited taps with the default mask.
        const LayerMask kinds[] = {LayerMask::GetMask("Cars"), LayerMask::GetMask("TowTruck"),
                                   LayerMask::GetMask("Player"), LayerMask::DefaultRaycastLayers()};
        const float reach[] = {6, 6, 5, Physics::Infinity};
        for (int i = 0; i < rays; ++i) {
            const float a = unit(rng) * 6.2831853f;
            origins.emplace_back(pos(rng), 1, pos(rng));
            directions.emplace_back(std::cos(a), i % 4 == 3 ? -0.2f : 0.0f, std::sin(a));
            masks.push_back(kinds[i % 4]);
            lengths.push_back(reach[i % 4]);
        }
        world.Step();
    }

    int CastAll(PhysicsWorld& physics) {
        int hits = 0;
        RaycastHit hit;
        for (size_t i = 0; i < origins.size(); ++i)
            hits += physics.Raycast(origins[i], directions[i], &hit, lengths[i], masks[i]) ? 1 : 0;
        return hits;
    }
};

// 1,000 ray casts in a frame against 200 colliders that stand still.
void BM_Raycasts(benchmark::State& state) {
    Scene scene(int(state.range(0)), 1000);
    PhysicsWorld& physics = scene.world.System<PhysicsWorld>();
    int hits = 0;
    for (auto _ : state) {
        hits = scene.CastAll(physics);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.counters["rays"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Raycasts)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same, with a tenth of the colliders moving between every two ray casts, the way cars
// move and cast one after another: each cast resyncs what moved.
void BM_RaycastsBetweenMoves(benchmark::State& state) {
    Scene scene(200, 1000);
    PhysicsWorld& physics = scene.world.System<PhysicsWorld>();
    RaycastHit hit;
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        int hits = 0;
        for (size_t i = 0; i < scene.origins.size(); ++i) {
            Object& o = *scene.objects[(i * 10) % scene.objects.size()];
            const glm::vec3 p = o.GetTransform().Position();
            o.GetTransform().SetPosition({p.x + 0.01f * std::sin(t), p.y, p.z});
            hits += physics.Raycast(scene.origins[i], scene.directions[i], &hit, scene.lengths[i],
                                    scene.masks[i]);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_RaycastsBetweenMoves)->Unit(benchmark::kMicrosecond);

// Times `frame` after 100 frames to settle (so pairs and pools are in place); "allocs" counts
// the heap allocations of a frame.
template <class Frame>
void MeasureFrames(benchmark::State& state, Frame& frame) {
    for (int i = 0; i < 100; ++i)
        frame();
    const uint64_t allocsBefore = engine::testing::ThreadAllocations();
    for (auto _ : state)
        frame();
    state.counters["allocs"] = double(engine::testing::ThreadAllocations() - allocsBefore) /
                               double(std::max<int64_t>(1, int64_t(state.iterations())));
}

// One frame of ropes as the game builds them: 16 spring-jointed links on the "Rope" layer (which
// ignores itself) over a floor, each tail following a moving anchor. Twenty ropes should cost
// twenty times one; "allocs" counts the heap allocations of a frame.
void BM_RopeFrames(benchmark::State& state) {
    World world(std::make_unique<VirtualClock>(0.02));
    world.System<PhysicsWorld>().IgnoreLayerCollision(Layers::Rope, Layers::Rope);
    Object& floor = world.CreateObject("Floor");
    floor.SetLayer(Layers::Ground);
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({400, 1, 400});
    std::vector<Object*> tails;
    for (int r = 0; r < state.range(0); ++r) {
        const glm::vec3 root(float(r) * 5, 3, 0);
        Object& ro = world.CreateObject("Rope" + std::to_string(r));
        ro.SetLayer(Layers::Rope);
        ro.GetTransform().SetPosition(root);
        auto* previous = &ro.AddComponent<Rigidbody>();
        previous->SetKinematic(true);
        for (int i = 0; i < 16; ++i) {
            Object& o = world.CreateObject("Link");
            o.SetLayer(Layers::Rope);
            o.GetTransform().SetPosition(root);
            auto* body = &engine::testing::MakeRopeLink(o, previous);
            previous = body;
        }
        previous->SetKinematic(true);
        tails.push_back(&previous->GetObject());
    }
    float t = 0;
    auto frame = [&] {
        t += 0.02f;
        for (size_t i = 0; i < tails.size(); ++i)
            tails[i]->GetTransform().SetPosition({float(i) * 5 + 3 * std::cos(t), 1, 3 * std::sin(t)});
        world.Step();
    };
    MeasureFrames(state, frame);
    state.counters["ropes"] = double(state.range(0));
    state.counters["substeps"] = world.System<PhysicsWorld>().LastSubsteps();
}
BENCHMARK(BM_RopeFrames)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// A swinging chain among 60 crates pushed about the floor: the game's rope links, but on lightly
// damped springs, which must substep (three a frame). The crates are joined to nothing stiff, so
// they take one step a frame; "wholeWorld" 1 steps everything at the chain's rate, as a world
// without islands would.
void BM_RopeAmongCrates(benchmark::State& state) {
    World world(std::make_unique<VirtualClock>(0.02));
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    physics.IgnoreLayerCollision(Layers::Rope, Layers::Rope);
    if (state.range(0)) physics.SetMinSubsteps(3);
    Object& floor = world.CreateObject("Floor");
    floor.SetLayer(Layers::Ground);
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({400, 1, 400});
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < 60; ++i) {
        Object& o = world.CreateObject("Crate");
        o.GetTransform().SetPosition({float(i % 10) * 3 - 15, 0.5f, float(i / 10) * 3 + 6});
        o.AddComponent<BoxCollider>();
        crates.push_back(&o.AddComponent<Rigidbody>());
    }
    Object& ro = world.CreateObject("Rope");
    ro.SetLayer(Layers::Rope);
    ro.GetTransform().SetPosition({0, 3, 0});
    auto* previous = &ro.AddComponent<Rigidbody>();
    previous->SetKinematic(true);
    for (int i = 0; i < 16; ++i) {
        Object& o = world.CreateObject("Link");
        o.SetLayer(Layers::Rope);
        o.GetTransform().SetPosition({0, 3, 0});
        previous = &engine::testing::MakeRopeLink(o, previous);
        previous->GetComponent<SpringJoint>()->SetDamper(0.5f);
    }
    previous->SetKinematic(true);
    Object& tail = previous->GetObject();
    float t = 0;
    auto frame = [&] {
        t += 0.02f;
        tail.GetTransform().SetPosition({3 * std::cos(t), 1, 3 * std::sin(t)});
        for (size_t i = 0; i < crates.size(); ++i) {
            const float a = t + float(i);
            crates[i]->AddForce({8 * std::cos(a), 0, 8 * std::sin(a)});
        }
        world.Step();
    };
    MeasureFrames(state, frame);
    state.counters["substeps"] = physics.LastSubsteps();
}
BENCHMARK(BM_RopeAmongCrates)->ArgName("wholeWorld")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
