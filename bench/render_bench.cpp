/*
 * Measures the frame cost of one fixed scene, once without a real graphics backend and once
 * drawing through OpenGL. Both benchmarks reset the global state, create a world on a virtual
 * clock, fill it with BuildGarage and hand it to RunFrames, which does the timed stepping. The
 * world lives in an inner scope so that it is destroyed before the window and before the closing
 * reset.
 */
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

namespace {

using namespace engine;

// A busy garage: 120 cars of six parts, 60 walking people of seven parts, 150 sprites.
void BuildGarage(World& world) {
    engine::testing::MakeLight(world);
    engine::testing::MakeCamera(world, {0, 30, -26}, {0, 0, 4}, 45.0f);
    engine::testing::MeshPart(world, nullptr, "Floor", MeshKind::Plane, {80, 0, 80}, {0, 0, 0},
                              Rgb(0xc9c2b6));
    Object& car = world.CreateTemplate("Car");
    engine::testing::MeshPart(world, &car, "Body", MeshKind::Box, {1.8f, 0.7f, 3.6f}, {0, 0.65f, 0},
                              Rgb(0x3a7bd5));
    engine::testing::MeshPart(world, &car, "Cabin", MeshKind::Box, {1.5f, 0.6f, 1.8f}, {0, 1.3f, -0.2f},
                              Rgb(0xcfe3f7));
    // The low bit of i picks the side and i / 2 the axle: wheel 0 sits at x -0.9, z -1.1 and wheel
    // 3 at x 0.9, z 1.1.
    for (int i = 0; i < 4; ++i)
        engine::testing::MeshPart(world, &car, "Wheel", MeshKind::Cylinder, {0.7f, 0.3f, 0.7f},
                                  {i % 2 ? 0.9f : -0.9f, 0.35f, i / 2 ? 1.1f : -1.1f}, Rgb(0x2b2b2b),
                                  Rgb(0xb0b0b0));
    // Ten rows of twelve: car 119 is column 11, row 9, so it stands at x 13.5, z 24.5.
    for (int i = 0; i < 120; ++i)
        world.Instantiate(car, {float(i % 12) * 2.5f - 14.0f, 0, float(i / 12) * 4.5f - 16.0f},
                          glm::quat(1, 0, 0, 0));
    Object& person = world.CreateTemplate("Person");
    auto& anim = person.AddComponent<Animator>();
    anim.AddParameter({"Speed", AnimatorParameterType::Float, 1.0f});
    engine::testing::MeshPart(world, &person, "Torso", MeshKind::Capsule, {0.55f, 0.8f, 0.4f}, {0, 1.05f, 0},
                              Rgb(0x4caf50));
    engine::testing::MeshPart(world, &person, "Head", MeshKind::Sphere, {0.42f, 0.42f, 0.42f}, {0, 1.7f, 0},
                              Rgb(0xf1c27d));
    // The first letter of the name decides the side. The mesh is a child placed 0.35 below the
    // limb object, so turning the limb swings the mesh about a point above its centre.
    for (const char* limb : {"LeftLeg", "RightLeg", "LeftArm", "RightArm"}) {
        Object& l = world.CreateObject(limb, &person);
        l.GetTransform().SetLocalPosition({limb[0] == 'L' ? -0.2f : 0.2f, 0.9f, 0});
        engine::testing::MeshPart(world, &l, "Mesh", MeshKind::Capsule, {0.18f, 0.7f, 0.18f}, {0, -0.35f, 0},
                                  Rgb(0x37474f));
    }
    for (int i = 0; i < 60; ++i)
        world.Instantiate(person, {float(i % 10) * 2.0f - 10.0f, 0, float(i / 10) * 3.0f + 20.0f},
                          glm::quat(1, 0, 0, 0));
    // One sprite object is shared by the 150 icons, which fill ten rows of fifteen.
    auto sprite = std::make_shared<Sprite>();
    sprite->shape = SpriteShape::Circle;
    for (int i = 0; i < 150; ++i) {
        Object& o = world.CreateObject("Icon");
        o.GetTransform().SetPosition({float(i % 15) * 2.0f - 15.0f, 3.0f, float(i / 15) * 3.0f - 10.0f});
        o.AddComponent<SpriteRenderer>().sprite = sprite;
    }
}

void RunFrames(benchmark::State& state, World& world) {
    // Three frames run before the timed loop, so first-frame work stays out of both the time and
    // the allocation count.
    for (int i = 0; i < 3; ++i)
        world.Step();
    size_t allocations = 0;
    for (auto _ : state) {
        // A new counter each iteration is read right after the step, so the sum covers the steps
        // alone.
        engine::testing::ScopedAllocCount count;
        world.Step();
        allocations += count.Count();
    }
    // The division comes after the loop, when the iteration count is final: 500 allocations over
    // 250 frames report 2.
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// Gathering the frame (culling, batching, shadows, poses) with the null backend.
void BM_RenderGatherHeadless(benchmark::State& state) {
    engine::testing::ResetGlobals();
    {
        World world(std::make_unique<VirtualClock>());
        Renderer& renderer = world.System<Renderer>();
        BuildGarage(world);
        RunFrames(state, world);
        // Taken from the last frame only, not summed over the run.
        state.counters["meshes"] = double(renderer.LastFrame().MeshInstanceCount());
    }
    engine::testing::ResetGlobals();
}
BENCHMARK(BM_RenderGatherHeadless)->Unit(benchmark::kMicrosecond);

// The whole frame drawn with OpenGL into an offscreen window (software GL here).
void BM_RenderFrameGl(benchmark::State& state) {
    engine::testing::ResetGlobals();
    // The final 0 keeps a driver already set in the environment. This must come before the Window
    // is created to have an effect on it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::unique_ptr<Window> window;
    try {
        WindowOptions options;
        options.hidden = true;
        options.samples = int(state.range(0));
        window = std::make_unique<Window>(options);
    } catch (const WindowError& e) {
        // If no window can be opened, the benchmark is reported as skipped with the error text,
        // and no world is built.
        state.SkipWithError(e.what());
        return;
    }
    {
        World world(std::make_unique<VirtualClock>());
        // The backend is made from the window, so the window has to outlive the world; hence the
        // reset after the inner scope.
        world.AddSystem<Renderer>(std::make_unique<GlRenderBackend>(*window));
        BuildGarage(world);
        RunFrames(state, world);
    }
    window.reset();
    engine::testing::ResetGlobals();
}
BENCHMARK(BM_RenderFrameGl)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond); // multisampling

} // namespace
