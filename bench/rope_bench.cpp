// Frames of the winch yard's physics: four ropes of 16 links, three carried about and one hooked
// to a car being dragged in, at the game's 60 fps and at 30 fps.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "rope/ModelNodedRope.h"

using namespace engine;

namespace {

void BM_RopesAndDraggedCar(benchmark::State& state) {
    const int fps = int(state.range(0));
    // The same step drives the clock and the scripted motion, so speeds in metres per second match
    // at both rates: about 16.7 ms at 60 fps, 33.3 ms at 30.
    const float dt = 1.0f / float(fps);
    {
        World world(std::make_unique<VirtualClock>(dt));
        Object& floor = world.CreateObject("Floor");
        floor.SetLayer(Layers::Ground);
        // A box 1 high centred at -0.5 has its top at y = 0; the car, 1.4 high and centred at 0.7,
        // rests its underside there.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({200, 1, 200});

        Object& car = world.CreateObject("Car");
        car.SetLayer(Layers::Cars);
        car.GetTransform().SetPosition({0, 0.7f, -12});
        car.AddComponent<BoxCollider>().SetSize({2, 1.4f, 4});
        // Kinematic, because the loop below places the car directly rather than letting forces
        // move it.
        car.AddComponent<Rigidbody>().SetKinematic(true);
        Object& hook = world.CreateObject("RopeAnchor", &car);
        // A child of the car, so it follows it; 2.1 is just past the front face at 2.
        hook.GetTransform().SetLocalPosition({0, 0.2f, 2.1f});

        std::vector<Object*> hands;
        std::vector<game::ModelNodedRope*> ropes;
        for (int r = 0; r < 4; ++r) {
            Object& o = world.CreateObject("Rope" + std::to_string(r));
            o.SetLayer(Layers::Rope);
            // The ropes hang from x = -9, -3, 3 and 9.
            o.GetTransform().SetPosition({float(r) * 6 - 9, 2, 0});
            o.AddComponent<Rigidbody>().SetKinematic(true);
            o.AddComponent<LineRenderer>();
            auto& rope = o.AddComponent<game::ModelNodedRope>();
            rope.amount = 16;
            ropes.push_back(&rope);
        }
        world.Step();
        // Rope 0 takes the car's hook, so hands[i] belongs to ropes[i + 1] throughout the loop.
        ropes[0]->Attach(hook.GetTransform());
        for (int r = 1; r < 4; ++r) {
            Object& hand = world.CreateObject("Hand");
            ropes[size_t(r)]->Attach(hand.GetTransform());
            hands.push_back(&hand);
        }
        float t = 0;
        int frames = 0;
        for (auto _ : state) {
            // At t = 3 the car has covered 12 m, which wraps to 2 and gives z = -10; it jumps back
            // to -12 every 2.5 s.
            t += dt;
            // The car comes in at 4 m/s and starts over; the carriers walk circles at 1.5 m/s.
            const float z = -12 + std::fmod(t * 4, 10.0f);
            car.GetTransform().SetPosition({0, 0.7f, z});
            for (size_t i = 0; i < hands.size(); ++i) {
                const glm::vec3 root = ropes[i + 1]->GetTransform().Position();
                // Radius 4 times 0.375 rad/s gives the 1.5 m/s; adding i sets the carriers one
                // radian apart.
                const float a = t * 0.375f + float(i);
                hands[i]->GetTransform().SetPosition(root +
                                                     glm::vec3(4 * std::cos(a), -1.7f, 4 * std::sin(a)));
            }
            world.Step();
            ++frames;
        }
        // The substep count of the last frame only.
        state.counters["substeps"] = world.System<PhysicsWorld>().LastSubsteps();
        state.counters["frames"] = frames;
    }
    // Runs after the world's scope has closed, so components can still reach these registries
    // while being destroyed.
    game::Locator::ResetAllForTests();
    game::LoopUtil::ResetForTests();
}
BENCHMARK(BM_RopesAndDraggedCar)->ArgName("fps")->Arg(60)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace
