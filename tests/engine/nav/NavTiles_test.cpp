#include "tests/engine/nav/NavTestWorld.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/nav/NavBuilder.h"
#include "engine/nav/NavSystem.h"
#include "tests/common/AllocCounter.h"

namespace {

using navtest::Horizontal;
using navtest::NavTestWorld;

// A 48 x 48 m floor: 4 x 4 tiles of 12 m (48 cells of 0.25 m), tile (0, 0) covering x and z in
// [0, 12). Two boxes of 1 m: one at (6, 6), in the middle of tile (0, 0), one at (-6, 6).
class NavTiles : public NavTestWorld {
public:
    engine::NavObstacle& Box() { return *box; }
    void AddBox(const glm::vec3& at) { Obstacle(at, {1, 2, 1}, 0.0f, "Added"); }

protected:
    void SetUp() override {
        mainThreadTiles = engine::NavTilesBuiltOnThisThread();
        Floor({0, 0, 0}, {48, 0, 48});
        box = &Obstacle({6, 1, 6}, {1, 2, 1}, 0.0f, "Box");
        Obstacle({-6, 1, 6}, {1, 2, 1}, 0.0f, "Other");
        surface = &Surface();
    }

    // Where the mesh is, on a 0.5 m grid over the floor: 0 off the mesh, else 1 + height.
    std::vector<float> Footprint() const {
        std::vector<float> out;
        engine::NavHit hit;
        for (float z = -24.0f; z <= 24.0f; z += 0.5f)
            for (float x = -24.0f; x <= 24.0f; x += 0.5f)
                out.push_back(engine::NavMesh::SamplePosition({x, 0, z}, 0.2f, &hit) ? 1.0f + hit.position.y
                                                                                     : 0.0f);
        return out;
    }

    // Asks for an update and returns the tiles it built once it is in place.
    uint32_t Update() {
        const uint32_t before = surface->TilesBuilt();
        surface->RequestUpdate();
        world->Step();
        EXPECT_FALSE(surface->IsBuilding());
        return surface->TilesBuilt() - before;
    }

    uint64_t mainThreadTiles = 0;
    engine::NavObstacle* box = nullptr;
    engine::NavSurface* surface = nullptr;
};

TEST_F(NavTiles, TheFirstMeshIsBuiltTileByTileAwayFromTheMainThread) {
    EXPECT_EQ(surface->BuildCount(), 1u);
    EXPECT_EQ(surface->TilesBuilt(), 16u) << "only tiles with ground of their own";
    EXPECT_EQ(engine::NavTilesBuiltOnThisThread(), mainThreadTiles);
}

struct TileCase {
    const char* name;
    std::function<void(NavTiles&)> change;
    uint32_t tiles; // built again
};
void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class NavTileUpdate : public NavTiles, public ::testing::WithParamInterface<TileCase> {};

// Only the tiles whose walkable ground or obstacles changed are built again (a tile sees its
// neighbours' edge too, 1.25 m of them here), and what comes out is what a full build makes.
TEST_P(NavTileUpdate, BuildsOnlyTheTilesTheChangeTouchedAndMatchesAFullBuild) {
    const TileCase& c = GetParam();
    c.change(*this);
    EXPECT_EQ(Update(), c.tiles);
    EXPECT_EQ(surface->BuildCount(), 2u);
    EXPECT_EQ(engine::NavTilesBuiltOnThisThread(), mainThreadTiles) << "none built on the main thread";
    const std::vector<float> updated = Footprint();
    const int polygons = engine::NavMesh::PolygonCount();
    navtest::LogCapture quiet; // BuildNow is the tools' way; it says nothing, but keep it quiet
    ASSERT_TRUE(surface->BuildNow());
    EXPECT_EQ(Footprint(), updated) << "the kept tiles are the ones a full build makes";
    EXPECT_EQ(engine::NavMesh::PolygonCount(), polygons);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NavTileUpdate,
    ::testing::Values(TileCase{"NothingChanged", [](NavTiles&) {}, 0},
                      TileCase{"MovedWithinItsTile",
                               [](NavTiles& t) {
                                   t.Box().GetTransform().SetPosition({7, 1, 5});
                               },
                               1},
                      TileCase{"MovedAcrossATileEdge",
                               [](NavTiles& t) {
                                   t.Box().GetTransform().SetPosition({18, 1, 6});
                               },
                               2},
                      TileCase{"MovedOntoATileCorner",
                               [](NavTiles& t) {
                                   t.Box().GetTransform().SetPosition({12, 1, 12});
                               },
                               4},
                      TileCase{"Removed", [](NavTiles& t) { t.Box().GetObject().SetActive(false); }, 1},
                      TileCase{"Added",
                               [](NavTiles& t) {
                                   t.AddBox({-18, 1, -18});
                               },
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTiles, AgentsWalkAcrossTileEdgesAndAroundABoxOnTheWay) {
    // No seam along a tile edge: the mesh runs on across x = 0.
    engine::NavHit hit;
    for (float x = -1.0f; x <= 1.0f; x += 0.05f) {
        ASSERT_TRUE(engine::NavMesh::SamplePosition({x, 0, -18}, 0.1f, &hit)) << x;
        EXPECT_LT(hit.distance, 0.01f) << x;
    }
    // Corner to corner through nine tiles, with the box at (6, 6) on the straight line.
    engine::NavAgent& agent = Agent({-20, 0, -20});
    const glm::vec3 goal(20, 0, 20);
    ASSERT_TRUE(agent.SetDestination(goal)) << "both corners are one island";
    float walked = 0.0f, nearestToBox = 100.0f;
    glm::vec3 last = agent.GetTransform().Position();
    const bool arrived = StepUntil(
        30.0f, [&] { return Horizontal(agent.GetTransform().Position(), goal) < 0.2f; },
        [&] {
            const glm::vec3 p = agent.GetTransform().Position();
            walked += Horizontal(p, last);
            last = p;
            const float dx = std::max(std::abs(p.x - 6.0f) - 0.5f, 0.0f);
            const float dz = std::max(std::abs(p.z - 6.0f) - 0.5f, 0.0f);
            nearestToBox = std::min(nearestToBox, std::hypot(dx, dz));
            ASSERT_TRUE(agent.IsOnNavMesh());
        });
    EXPECT_TRUE(arrived);
    const float straight = Horizontal({-20, 0, -20}, goal);
    EXPECT_LT(walked, straight * 1.05f) << "no detour at tile edges";
    EXPECT_GT(nearestToBox, 0.5f - 0.15f) << "kept about its radius from the box";
}

TEST_F(NavTiles, AnAgentOnAReplacedTileIsPutOnTheNewOneAndOthersWalkOn) {
    engine::NavAgent& near = Agent({4, 0, 4}, "Near");
    engine::NavAgent& far = Agent({-18, 0, -18}, "Far");
    ASSERT_TRUE(near.SetDestination({8, 0, 8}));
    ASSERT_TRUE(far.SetDestination({-18, 0, -8}));
    StepSeconds(0.5f);
    const glm::vec3 farVelocity = far.Velocity();
    ASSERT_GT(glm::length(farVelocity), 1.0f);
    box->GetTransform().SetPosition({7, 1, 7});
    EXPECT_EQ(Update(), 1u);
    EXPECT_TRUE(near.IsOnNavMesh());
    EXPECT_TRUE(far.IsOnNavMesh());
    EXPECT_LT(glm::length(far.Velocity() - farVelocity), 0.5f) << "an agent elsewhere is not disturbed";
    EXPECT_TRUE(StepUntil(10.0f, [&] {
        return Horizontal(near.GetTransform().Position(), {8, 0, 8}) < 0.2f;
    })) << "the agent on the replaced tile walks on around the moved box";
    EXPECT_TRUE(StepUntil(10.0f, [&] {
        return Horizontal(far.GetTransform().Position(), {-18, 0, -8}) < 0.2f;
    }));
}

TEST_F(NavTiles, ASteadyCrowdFrameAllocatesNothing) {
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < 30; ++i)
        agents.push_back(&Agent({-20.0f + float(i % 6) * 7.0f, 0, -20.0f + float(i / 6) * 8.0f}));
    // Destinations alternate between two corners of each agent's own square; the first agent
    // follows a point that moves every frame, as a worker following the player does.
    auto renew = [&](int frame) {
        for (size_t i = 1; i < agents.size(); ++i) {
            engine::NavAgent& a = *agents[i];
            if (a.HasPath() || a.PathPending()) continue;
            const glm::vec3 home(-20.0f + float(i % 6) * 7.0f, 0, -20.0f + float(i / 6) * 8.0f);
            const bool there = Horizontal(a.GetTransform().Position(), home) > 1.0f;
            a.SetDestination(there ? home : home + glm::vec3(4, 0, 4));
        }
        const float t = float(frame) / 60.0f;
        agents[0]->SetDestination({10.0f * std::cos(t), 0, 10.0f * std::sin(t) - 12.0f});
    };
    int frame = 0;
    for (; frame < 240; ++frame) {
        renew(frame);
        world->Step();
    }
    engine::testing::ScopedAllocCount allocs;
    for (; frame < 600; ++frame) {
        renew(frame);
        world->Step();
    }
    const uint64_t count = allocs.Count();
    EXPECT_EQ(count, 0u);
    int walking = 0;
    for (engine::NavAgent* a : agents)
        walking += glm::length(a->Velocity()) > 0.5f ? 1 : 0;
    EXPECT_GT(walking, 10) << "the crowd was on the move";
}

// A level goes while its mesh is being built: the build is thrown away, and the next level's
// surface builds its own mesh.
TEST_F(NavTestWorld, AMeshStillBuildingWhenItsLevelGoesNeverReachesTheNextLevel) {
    auto& nav = world->System<engine::NavSystem>();
    // The level's first build is under way (done on its thread, not yet in place) when the
    // level is unloaded.
    nav.SetHoldBuilds(true);
    engine::Object& first = world->CreateObject("Level1");
    world->CreateObject("Floor", &first).AddComponent<engine::NavWalkable>().size = {20, 0, 20};
    auto& firstSurface = world->CreateObject("Navigation", &first).AddComponent<engine::NavSurface>();
    world->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(firstSurface.IsBuilding());
    world->Destroy(first);
    world->Step();

    engine::Object& second = world->CreateObject("Level2");
    engine::Object& floor = world->CreateObject("Floor", &second);
    floor.GetTransform().SetPosition({100, 0, 0});
    floor.AddComponent<engine::NavWalkable>().size = {10, 0, 10};
    auto& secondSurface = world->CreateObject("Navigation", &second).AddComponent<engine::NavSurface>();
    StepSeconds(0.5f);
    EXPECT_TRUE(secondSurface.IsBuilding()) << "waits behind the old build";
    EXPECT_FALSE(engine::NavMesh::HasData());
    nav.SetHoldBuilds(false);
    world->Step(); // the old build is thrown away; the new one starts
    EXPECT_FALSE(engine::NavMesh::HasData()) << "the old build was not put in place, not even for a frame";
    world->Step();
    EXPECT_FALSE(secondSurface.IsBuilding());
    EXPECT_EQ(secondSurface.BuildCount(), 1u);
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0, 0}, 2.0f, nullptr)) << "nothing of the first level";
    EXPECT_TRUE(engine::NavMesh::SamplePosition({100, 0, 0}, 0.1f, nullptr));
}

} // namespace
