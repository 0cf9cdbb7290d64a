/*
 * Checks how a navigation mesh is replaced while the game runs: in the background on request,
 * awaited from a task, superseded by an immediate build, and dropped when its surface or World
 * goes. The fixture lays out a blocked doorway and waits for the first mesh, so BuildCount()
 * stands at 1 when a test body starts. A typical test then changes the geometry, asks for an
 * update, steps frames until the new mesh is in place and probes it with SamplePosition or a
 * walking agent. Two clocks are involved: frames advance virtual time, while the build thread
 * needs real time.
 */
#include "tests/engine/nav/NavTestWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/tasks/Task.h"

namespace {

using navtest::Horizontal;

// A 30 x 30 floor cut in two along z = 0 by a wall with a door-sized block filling its gap.
class NavSurfaceDoor : public navtest::NavTestWorld {
protected:
    // The walls span x from -16 to -1 and from 1 to 16, leaving a gap 2 wide and overhanging the
    // floor's edges at 15, so there is no way round them. The door reaches from -1.25 to 1.25 and
    // overlaps both walls. Surface() comes last because it steps the frame that brings the first
    // mesh, which must already see the obstacles.
    void SetUp() override {
        Floor({0, 0, 0}, {30, 0, 30});
        Obstacle({-8.5f, 1, 0}, {15, 2, 0.5f}, 0.0f, "WallLeft");
        Obstacle({8.5f, 1, 0}, {15, 2, 0.5f}, 0.0f, "WallRight");
        door = &Obstacle({0, 1, 0}, {2.5f, 2, 0.5f}, 0.0f, "Door");
        surface = &Surface();
    }

    // Steps frames until `done`, giving the build thread real time between them (the virtual clock
    // runs far ahead of it); false after 20 real seconds.
    bool StepUntilReal(const std::function<bool()>& done, const std::function<void()>& each = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            world->Step();
            // `each` runs before `done`, so it also sees the frame in which the wait ends.
            if (each) each();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Steps until the background update is in place.
    bool AwaitUpdate(const std::function<void()>& each = {}) {
        return StepUntilReal([&] { return !surface->IsBuilding(); }, each);
    }

    engine::NavObstacle* door = nullptr;
    engine::NavSurface* surface = nullptr;
};

TEST_F(NavSurfaceDoor, AfterTheDoorGoesAndAnUpdateAgentsWalkThroughTheGap) {
    engine::NavAgent& agent = Agent({0, 0, -6}, "Walker");
    engine::NavAgent& bystander = Agent({-10, 0, 6}, "Bystander");
    const glm::vec3 goal(0, 0, 6);
    EXPECT_FALSE(agent.SetDestination(goal)) << "the far side is cut off";
    ASSERT_TRUE(bystander.SetDestination({10, 0, 6}));
    EXPECT_EQ(surface->BuildCount(), 1u);

    door->GetObject().SetActive(false);
    surface->RequestUpdate();
    EXPECT_TRUE(surface->IsBuilding());
    // The old mesh serves until the new one is in place; agents walking meanwhile stay on it.
    bool bystanderLeft = false;
    ASSERT_TRUE(AwaitUpdate([&] { bystanderLeft |= !bystander.IsOnNavMesh(); }));
    EXPECT_EQ(surface->BuildCount(), 2u);
    EXPECT_FALSE(bystanderLeft);

    ASSERT_TRUE(agent.SetDestination(goal));
    float widestInGap = 0.0f;
    const bool arrived = StepUntil(
        10.0f, [&] { return Horizontal(agent.GetTransform().Position(), goal) < 0.2f; },
        [&] {
            const glm::vec3 p = agent.GetTransform().Position();
            // The wall is 0.5 thick about z = 0, so this samples the agent's x while its centre is
            // between the wall's faces; the gap's own edges are at 1 and -1.
            if (std::abs(p.z) < 0.25f) widestInGap = std::max(widestInGap, std::abs(p.x));
            bystanderLeft |= !bystander.IsOnNavMesh();
        });
    EXPECT_TRUE(arrived);
    EXPECT_LT(widestInGap, 1.25f) << "crossed the wall's line through the gap";
    EXPECT_FALSE(bystanderLeft);
    EXPECT_TRUE(StepUntil(10.0f, [&] {
        return Horizontal(bystander.GetTransform().Position(), {10, 0, 6}) < 0.3f;
    }));
}

TEST_F(NavSurfaceDoor, RequestsDuringABuildMergeIntoOneFromTheLatestGeometry) {
    door->GetObject().SetActive(false);
    surface->RequestUpdate();
    surface->RequestUpdate();
    Obstacle({0, 1, 8}, {2, 2, 2}, 0.0f, "Late");
    surface->RequestUpdate();
    ASSERT_TRUE(AwaitUpdate());
    EXPECT_EQ(surface->BuildCount(), 3u) << "the running build, then one for both later requests";
    // The obstacle covers z from 7 to 9, so its sides are 1 from the sampled centre and the mesh,
    // kept back by the agent's radius, starts farther out than the 1.0 reach.
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0, 8}, 1.0f, nullptr))
        << "the latest obstacle is carved";
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 0.1f, nullptr)) << "the door is gone";
}

TEST_F(NavSurfaceDoor, UpdateAsyncEndsOnceTheNewMeshIsInPlace) {
    door->GetObject().SetActive(false);
    bool finished = false;
    // The pointers are parameters, not captures, since a coroutine copies its parameters into its
    // own frame while captures stay in the lambda object.
    auto run = [](engine::NavSurface* s, bool* flag) -> engine::Task<void> {
        co_await s->UpdateAsync();
        *flag = true;
    };
    world->Tasks().Spawn(run(surface, &finished));
    EXPECT_TRUE(surface->IsBuilding());
    ASSERT_TRUE(StepUntilReal([&] { return finished; }));
    EXPECT_EQ(surface->BuildCount(), 2u);
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 0.1f, nullptr));
}

TEST_F(NavSurfaceDoor, BuildNowSupersedesARunningUpdate) {
    surface->RequestUpdate(); // still with the door
    door->GetObject().SetActive(false);
    ASSERT_TRUE(surface->BuildNow());
    EXPECT_FALSE(surface->IsBuilding());
    // Long enough for the older build to end and reach a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    StepSeconds(0.1f);
    // One from SetUp and one from BuildNow; the older result landing as well would make it 3 and
    // bring the door back into the mesh.
    EXPECT_EQ(surface->BuildCount(), 2u) << "the older update was thrown away";
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 0.1f, nullptr));
}

TEST_F(NavSurfaceDoor, DisablingTheSurfaceTakesAgentsOffTheMeshUntilItReturns) {
    engine::NavAgent& agent = Agent({-5, 0, -5});
    surface->SetEnabled(false);
    EXPECT_FALSE(engine::NavMesh::HasData());
    EXPECT_FALSE(agent.IsOnNavMesh());
    world->Step();
    surface->SetEnabled(true);
    EXPECT_TRUE(surface->IsBuilding()) << "enabling asks for a build in the background";
    // Enabling has just started the build; the agent rejoins when the next frame puts the mesh in
    // place, without having been moved.
    EXPECT_FALSE(agent.IsOnNavMesh());
    world->Step();
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), {-5, 0, -5}), 0.01f);
}

TEST_F(NavSurfaceDoor, ASecondSurfaceWaitsForTheFirst) {
    navtest::LogCapture quiet;
    engine::NavSurface& second = Surface();
    // Set before this surface has built anything, so its first build uses it.
    second.agentRadius = 1.0f;
    EXPECT_GT(quiet.Problems(), 0);
    EXPECT_FALSE(second.BuildNow());
    EXPECT_EQ(second.BuildCount(), 0u);
    world->Destroy(surface->GetObject());
    world->Step();
    EXPECT_TRUE(second.IsBuilding()) << "it takes over once the first has gone";
    world->Step();
    EXPECT_EQ(second.BuildCount(), 1u);
    engine::NavHit hit;
    // Its own radius now shapes the mesh: the floor's edge lies 1 + one cell inside.
    ASSERT_TRUE(engine::NavMesh::SamplePosition({-15, 0, -8}, 2.2f, &hit));
    // -15 + 1 + 0.25 = -13.75, which is 1.25 from the sampled point and so within the 2.2 reach.
    EXPECT_NEAR(hit.position.x, -13.75f, 0.1f);
}

TEST(NavWorlds, WorldsComeAndGoWithBuildsInFlight) {
    for (int round = 0; round < 3; ++round) {
        // Lives for one round, so its destructor runs with an update pending and the next round
        // checks that the mesh data went with it.
        engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
        EXPECT_FALSE(engine::NavMesh::HasData()) << "nothing is left from the World before";
        auto& floor = world.CreateObject("Floor").AddComponent<engine::NavWalkable>();
        floor.size = {40, 0, 40};
        auto& surface = world.CreateObject("Navigation").AddComponent<engine::NavSurface>();
        auto& agent = world.CreateObject("Agent").AddComponent<engine::NavAgent>();
        world.Step();
        ASSERT_TRUE(agent.SetDestination({10, 0, 10}));
        world.Step();
        // The World's frame has its agents' entry right before the late updates.
        const auto names = world.HookNames(engine::Phase::PreLateUpdate);
        const auto at = std::find(names.begin(), names.end(), "NavAgents");
        ASSERT_NE(at, names.end());
        EXPECT_EQ(*(at + 1), "LateUpdate");
        surface.RequestUpdate(); // the World goes while this runs
    }
}

} // namespace
