/*
 * Walks navigation agents over a floor split by a wall and checks how they route, stop, turn, warp
 * and cope with being disabled or copied. The fixture builds the surface before a test creates its
 * agents, so an agent can report being on the mesh without a step. A test then sets a destination
 * and steps the world; the path is still pending right after the request, so arrival means that
 * neither a path nor a pending request is left. Bounds that must hold along the way are gathered
 * in callbacks run while stepping and checked afterwards.
 */
#include "tests/engine/nav/NavTestWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using navtest::Horizontal;

// A 30 x 30 floor with a 16 m wall across its middle (z = 0, x in [-8, 8]).
class NavAgentWall : public navtest::NavTestWorld {
protected:
    // The surface comes last because the mesh is built from the geometry present at that moment.
    // The wall's size is a full extent, so it covers z from -0.25 to 0.25.
    void SetUp() override {
        Floor({0, 0, 0}, {30, 0, 30});
        Obstacle({0, 1, 0}, {16, 2, 0.5f}, 0.0f, "Wall");
        Surface();
    }

    // The agent's circle, less a tolerance, overlaps the wall.
    static bool InsideWall(const glm::vec3& p, float radius) {
        // dx and dz are how far the centre lies outside the wall's rectangle on each axis, zero
        // when within its span, so hypot gives the distance to the nearest wall point. At (0, 0,
        // 0.6) dx is 0 and dz is 0.35; an agent of radius 0.5 counts as inside, since 0.35 is
        // below 0.4.
        const float dx = std::max(std::abs(p.x) - 8.0f, 0.0f);
        const float dz = std::max(std::abs(p.z) - 0.25f, 0.0f);
        return std::hypot(dx, dz) < radius - 0.1f;
    }
};

TEST_F(NavAgentWall, WalksAroundTheWallToTheFarSideAndKeepsToTheMesh) {
    engine::NavAgent& agent = Agent({0, 0, -6});
    ASSERT_TRUE(agent.IsOnNavMesh());
    const glm::vec3 goal(0, 0, 6);
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.PathPending());

    float widest = 0.0f, fastest = 0.0f;
    bool leftMesh = false, hitWall = false;
    // The first lambda ends the wait, the second samples the walk. PathPending has to be in the
    // condition: a request that has not been answered yet must not pass for an arrival.
    const bool arrived = StepUntil(
        20.0f, [&] { return !agent.HasPath() && !agent.PathPending(); },
        [&] {
            const glm::vec3 p = agent.GetTransform().Position();
            widest = std::max(widest, std::abs(p.x));
            fastest = std::max(fastest, glm::length(agent.Velocity()));
            leftMesh |= !agent.IsOnNavMesh();
            hitWall |= InsideWall(p, agent.radius);
        });
    ASSERT_TRUE(arrived);
    const glm::vec3 end = agent.GetTransform().Position();
    EXPECT_LT(Horizontal(end, goal), 0.2f);
    EXPECT_NEAR(end.y, 0.0f, 0.05f) << "feet on the floor";
    // The straight line from start to goal crosses the wall at x = 0, so only a detour past x = 8
    // or x = -8 can reach the far side.
    EXPECT_GT(widest, 8.0f) << "went round the end of the wall";
    EXPECT_FALSE(leftMesh);
    EXPECT_FALSE(hitWall);
    EXPECT_LE(fastest, agent.speed * 1.05f);
    StepSeconds(1.0f);
    EXPECT_LT(glm::length(agent.Velocity()), 0.05f);
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), end), 0.1f) << "stays put once arrived";
}

TEST_F(NavAgentWall, StopsAtItsStoppingDistance) {
    // x = -12 is clear of the wall's end at -8, so the route is a straight 12 m and the agent
    // should halt after about 10 of them.
    engine::NavAgent& agent = Agent({-12, 0, -6});
    agent.stoppingDistance = 2.0f;
    const glm::vec3 goal(-12, 0, 6);
    ASSERT_TRUE(agent.SetDestination(goal));
    ASSERT_TRUE(StepUntil(10.0f, [&] { return !agent.HasPath() && !agent.PathPending(); }));
    StepSeconds(1.0f);
    const float left = Horizontal(agent.GetTransform().Position(), goal);
    EXPECT_GT(left, 1.8f);
    EXPECT_LT(left, 2.15f);
    // The remaining distance stays readable after the path has ended and still counts the gap left
    // by the stopping distance.
    EXPECT_NEAR(agent.RemainingDistance(), left, 0.1f);
}

// The two agents swap places along one line, so they meet head on and have to step aside.
TEST_F(NavAgentWall, TwoAgentsCrossingPassEachOther) {
    engine::NavAgent& a = Agent({-12, 0, -6}, "A");
    engine::NavAgent& b = Agent({-4, 0, -6}, "B");
    ASSERT_TRUE(a.SetDestination({-4, 0, -6}));
    ASSERT_TRUE(b.SetDestination({-12, 0, -6}));
    float closest = 1e9f;
    const bool done = StepUntil(
        15.0f, [&] { return !a.HasPath() && !b.HasPath() && !a.PathPending() && !b.PathPending(); },
        [&] {
            closest = std::min(closest, Horizontal(a.GetTransform().Position(), b.GetTransform().Position()));
        });
    EXPECT_TRUE(done);
    // A fifth of overlap is tolerated: with radii of 0.5 the centres may come as near as 0.8 m,
    // but walking straight through each other would bring this close to 0.
    EXPECT_GT(closest, 0.8f * (a.radius + b.radius));
    EXPECT_LT(Horizontal(a.GetTransform().Position(), {-4, 0, -6}), 0.5f);
    EXPECT_LT(Horizontal(b.GetTransform().Position(), {-12, 0, -6}), 0.5f);
}

TEST_F(NavAgentWall, FollowsADestinationRenewedEveryFrame) {
    engine::NavAgent& agent = Agent({-12, 0, -6});
    agent.speed = 5.0f;
    // A point circling on the far side of the wall at 2 m/s.
    float t = 0.0f;
    // The target runs on an ellipse, x from -6 to 6 and z from 5 to 11, starting at (6, 0, 8). A
    // full loop takes 6 pi, about 18.8 seconds. The agent at 5 m/s is faster than the target and
    // can catch up after its detour.
    auto target = [&] {
        return glm::vec3(6.0f * std::cos(t / 3.0f), 0.0f, 8.0f + 3.0f * std::sin(t / 3.0f));
    };
    float lagAtEnd = 0.0f;
    StepSeconds(12.0f, [&] {
        t += 1.0f / 60.0f;
        // Asking again each frame must not keep the agent from making headway, as it would if
        // every new request threw away the progress of the last.
        EXPECT_TRUE(agent.SetDestination(target()));
        // Overwritten on each call, so only the lag of the last frame is judged; the long approach
        // at the start does not count.
        lagAtEnd = Horizontal(agent.GetTransform().Position(), target());
    });
    EXPECT_LT(lagAtEnd, 1.5f);
}

TEST_F(NavAgentWall, MoveSlidesAlongObstaclesAndEdges) {
    engine::NavAgent& agent = Agent({2, 0, -3});
    bool hitWall = false;
    // Pushed into the wall and along it: it slides, never through.
    StepSeconds(2.0f, [&] {
        // The z part pushes into the wall and the x part along it. Blocking the whole move would
        // also keep the agent from sliding past x = 2.5.
        agent.Move(glm::vec3(0.02f, 0, 0.1f));
        hitWall |= InsideWall(agent.GetTransform().Position(), agent.radius);
    });
    EXPECT_FALSE(hitWall);
    EXPECT_LT(agent.GetTransform().Position().z, -0.6f);
    EXPECT_GT(agent.GetTransform().Position().x, 2.5f);
    // Pushed off the floor: held at its edge.
    for (int i = 0; i < 200; ++i)
        agent.Move(glm::vec3(-0.2f, 0.5f, 0));
    // The pushes add up to 40 m towards -x and 100 m upwards. The agent must still be about a
    // radius inside the floor's edge at x = -15, and the upward part must leave no trace.
    const glm::vec3 p = agent.GetTransform().Position();
    EXPECT_GT(p.x, -15.0f + agent.radius - 0.05f);
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_TRUE(agent.IsOnNavMesh());
}

TEST_F(NavAgentWall, WarpPlacesOnTheMeshOrLeavesIt) {
    engine::NavAgent& agent = Agent({-12, 0, -6});
    ASSERT_TRUE(agent.SetDestination({-12, 0, 6}));
    world->Step();

    // The target is 1 m above the floor; the warp succeeds and puts the agent down on the mesh.
    EXPECT_TRUE(agent.Warp({5, 1.0f, -5}));
    EXPECT_FALSE(agent.HasPath()) << "a warp drops the path";
    EXPECT_NEAR(agent.GetTransform().Position().y, 0.0f, 0.05f);
    EXPECT_TRUE(agent.IsOnNavMesh());

    // A failed warp still moves the agent to the point asked for, but leaves it without a mesh.
    // From there even a destination that lies on the mesh is refused.
    EXPECT_FALSE(agent.Warp({100, 0, 0}));
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({0, 0, -6}));
    EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(100, 0, 0));
    agent.Move({1, 0, 0});
    StepSeconds(0.5f);
    EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(100, 0, 0)) << "off the mesh nothing moves it";

    // Moving the transform counts as a warp.
    agent.GetTransform().SetPosition({-10, 0, 10});
    world->Step();
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), {-10, 0, 10}), 0.01f);
}

TEST_F(NavAgentWall, RefusesDestinationsOffTheMeshAndKeepsItsPath) {
    engine::NavAgent& agent = Agent({-12, 0, -6});
    const glm::vec3 goal(-12, 0, 6);
    ASSERT_TRUE(agent.SetDestination(goal));
    // One point is 25 m beyond the floor's edge, the other 10 m above it. Neither refusal may
    // disturb the goal accepted before.
    EXPECT_FALSE(agent.SetDestination({40, 0, 0}));
    EXPECT_FALSE(agent.SetDestination({0, 10, 0}));
    EXPECT_EQ(agent.Destination(), goal);
    EXPECT_TRUE(StepUntil(10.0f, [&] { return Horizontal(agent.GetTransform().Position(), goal) < 0.2f; }));
}

TEST_F(NavAgentWall, StoppedAgentHaltsButKeepsItsPath) {
    engine::NavAgent& agent = Agent({-12, 0, -6});
    const glm::vec3 goal(-12, 0, 6);
    ASSERT_TRUE(agent.SetDestination(goal));
    StepSeconds(1.0f);
    agent.SetStopped(true);
    StepSeconds(1.0f);
    // The position is read a second after the stop, so that slowing down is not mistaken for
    // drifting.
    const glm::vec3 held = agent.GetTransform().Position();
    StepSeconds(1.0f);
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), held), 0.01f);
    EXPECT_TRUE(agent.HasPath());
    // No new destination is set here: the path that was kept must be enough to finish the walk.
    agent.SetStopped(false);
    EXPECT_TRUE(StepUntil(10.0f, [&] { return !agent.HasPath() && !agent.PathPending(); }));
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), goal), 0.2f);
}

TEST_F(NavAgentWall, NothingMovesWhileTimeIsStopped) {
    engine::NavAgent& agent = Agent({-12, 0, -6});
    ASSERT_TRUE(agent.SetDestination({-12, 0, 6}));
    world->GetTime().SetTimeScale(0.0f);
    StepSeconds(1.0f);
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), {-12, 0, -6}), 1e-4f);
    world->GetTime().SetTimeScale(1.0f);
    StepSeconds(1.0f);
    // Shows that the agent was able to walk all along, so the check above held because time stood
    // still. The request made before the freeze is still good.
    EXPECT_GT(Horizontal(agent.GetTransform().Position(), {-12, 0, -6}), 1.0f);
}

TEST_F(NavAgentWall, TurnsTowardsItsMotionAtItsAngularSpeed) {
    engine::NavAgent& turning = Agent({-12, 0, -6}, "Turning");
    engine::NavAgent& fixed = Agent({-12, 0, 6}, "Fixed");
    turning.angularSpeed = 90.0f;
    fixed.updateRotation = false;
    // Both face +z and walk towards +x.
    ASSERT_TRUE(turning.SetDestination({-2, 0, -6}));
    ASSERT_TRUE(fixed.SetDestination({-2, 0, 6}));
    // Heading in degrees about the vertical: 0 faces +z and 90 faces +x, hence the argument order
    // x, z.
    auto yaw = [](const engine::NavAgent& a) {
        const glm::vec3 f = a.GetTransform().Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    StepSeconds(0.5f);
    EXPECT_GT(yaw(turning), 10.0f);
    // Half a second at 90 degrees a second allows 45 degrees; the extra degree is tolerance.
    EXPECT_LE(yaw(turning), 45.0f + 1.0f) << "no faster than 90 degrees a second";
    StepSeconds(1.5f);
    EXPECT_NEAR(yaw(turning), 90.0f, 3.0f);
    EXPECT_NEAR(yaw(fixed), 0.0f, 1e-3f);
}

// The agents stand in a 10 by 10 grid, x from -13 to 0.5 and z from -13 to -2.2, all on the near
// side of the wall. Agent 37, for example, is at (-2.5, 0, -9.4).
TEST_F(NavAgentWall, ManyAgentsAllGetOntoTheMesh) {
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < 100; ++i)
        agents.push_back(&Agent({-13.0f + float(i % 10) * 1.5f, 0, -13.0f + float(i / 10) * 1.2f}));
    for (engine::NavAgent* a : agents)
        EXPECT_TRUE(a->IsOnNavMesh());
    // The first agent starts in the grid's corner and has to make its way through the others, none
    // of which may end up off the mesh.
    ASSERT_TRUE(agents.front()->SetDestination({10, 0, 10}));
    StepSeconds(2.0f);
    EXPECT_GT(Horizontal(agents.front()->GetTransform().Position(), {-13, 0, -13}), 1.0f);
    for (engine::NavAgent* a : agents)
        EXPECT_TRUE(a->IsOnNavMesh());
}

TEST_F(NavAgentWall, DisabledAgentLeavesTheCrowdAndComesBackWhereItIs) {
    engine::NavAgent& agent = Agent({-12, 0, -6});
    engine::NavAgent& other = Agent({-12, 0, -4}, "Other");
    ASSERT_TRUE(agent.SetDestination({-12, 0, 6}));
    // Disabling takes effect without a step: the agent is off the mesh and its path is gone.
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.SetDestination({-12, 0, 6}));
    EXPECT_FALSE(agent.Warp({5, 0, -5}));
    EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(5, 0, -5))
        << "a disabled agent's warp only moves it";
    // The other agent walks through where the disabled one stood before.
    ASSERT_TRUE(other.SetDestination({-12, 0, -8}));
    EXPECT_TRUE(StepUntil(5.0f, [&] {
        return Horizontal(other.GetTransform().Position(), {-12, 0, -8}) < 0.2f;
    }));
    // The agent joins again at its transform's position, which the warp changed while it was
    // disabled, and not where it last walked.
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_LT(Horizontal(agent.GetTransform().Position(), {5, 0, -5}), 0.01f);
}

TEST_F(NavAgentWall, CopiedAgentStartsAfreshWhereItsCopyIsPut) {
    engine::NavAgent& original = Agent({-12, 0, -6});
    original.speed = 1.25f;
    ASSERT_TRUE(original.SetDestination({-12, 0, 6}));
    // The original is copied with a path request under way. Settings such as the speed carry over,
    // but the request must not, or the copy would set off for the original's goal.
    engine::Object& copy =
        world->Instantiate(original.GetObject(), glm::vec3(6, 0, 6), glm::quat(1, 0, 0, 0));
    engine::NavAgent* agent = copy.GetComponent<engine::NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 1.25f);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    StepSeconds(0.5f);
    EXPECT_LT(Horizontal(copy.GetTransform().Position(), {6, 0, 6}), 0.05f);
}

} // namespace
