/*
 * Builds navigation meshes from small sets of floors and obstacles and probes them with point
 * queries to see which ground is walkable. Geometry is placed first, then the surface is built,
 * and only then do queries find anything. A query succeeds when the mesh has a point within the
 * given distance, so a short distance tests one spot and a longer one measures how far away the
 * mesh begins.
 */
#include "engine/render/Mesh.h"
#include "tests/engine/nav/NavTestWorld.h"

#include <cmath>

namespace {

using navtest::NavTestWorld;

struct SampleCase {
    // Also becomes the test's name, so gtest needs it unique and made of letters, digits and
    // underscores only.
    const char* name;
    glm::vec3 point;
    float maxDistance;
    bool found;
    float distance; // expected when found, within 0.1
};
// gtest finds this by argument lookup, so it has to stay in the namespace of SampleCase; without
// it a failure would print the parameter's raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.name;
}

// A 20 x 20 floor at y = 0 and a separate platform whose top is at y = 1. Agents of radius 0.5
// keep the floor's walkable edge at 9.25 (the radius plus one cell where the ground drops away).
class NavSample : public NavTestWorld, public ::testing::WithParamInterface<SampleCase> {
protected:
    void SetUp() override {
        Floor({0, 0, 0}, {20, 0, 20});
        // Centred at y = 0.5 and 1 high, which puts the top at y = 1. It begins at x = 37, far
        // enough from the floor that no case can reach both.
        Floor({40, 0.5f, 0}, {6, 1, 6}, "Platform");
        Surface();
    }
};

TEST_P(NavSample, FindsTheNearestPointWithinTheDistanceOnly) {
    const SampleCase& c = GetParam();
    engine::NavHit hit;
    EXPECT_EQ(engine::NavMesh::SamplePosition(c.point, c.maxDistance, &hit), c.found);
    EXPECT_EQ(hit.hit, c.found);
    if (c.found) {
        EXPECT_NEAR(hit.distance, c.distance, 0.1f);
        // The reported distance must be the full 3D distance from the query point to the point
        // found, height included.
        EXPECT_NEAR(glm::distance(hit.position, c.point), hit.distance, 1e-4f);
    }
}

// Edge cases measure from the walkable edge at 9.25: x = 11.25 is 2.0 away and found, x = 11.75 is
// 2.5 away and not. On the diagonal 10.9 is 1.65 past the edge on each axis, which makes 2.33 and
// is too far, while 10.5 is 1.25 on each axis and makes 1.77. A distance of zero finds nothing,
// even for a point on the floor.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavSample,
    ::testing::Values(SampleCase{"OnTheFloor", {3, 0, -2}, 2.2f, true, 0.0f},
                      SampleCase{"AboveTheFloor", {0, 1.5f, 0}, 2.2f, true, 1.5f},
                      SampleCase{"TooHighAbove", {0, 3.0f, 0}, 2.2f, false, 0},
                      SampleCase{"BesideTheEdge", {11.25f, 0, 0}, 2.2f, true, 2.0f},
                      SampleCase{"BeyondTheEdge", {11.75f, 0, 0}, 2.2f, false, 0},
                      // Within the search box's corner but further than 2.2 in the plane.
                      SampleCase{"BeyondTheCornerDiagonally", {10.9f, 0, 10.9f}, 2.2f, false, 0},
                      SampleCase{"NearTheCornerDiagonally", {10.5f, 0, 10.5f}, 2.2f, true, 1.77f},
                      SampleCase{"OnThePlatformTop", {40, 1.2f, 0}, 2.2f, true, 0.2f},
                      SampleCase{"ZeroDistance", {0, 0, 0}, 0.0f, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTestWorld, SampleWithoutAMeshFindsNothing) {
    engine::NavHit hit;
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0, 0}, 5.0f, &hit));
    EXPECT_FALSE(engine::NavMesh::HasData());
    Floor({0, 0, 0}, {10, 0, 10});
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0, 0}, 5.0f, &hit)) << "no surface has built yet";
    Surface();
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 5.0f, &hit));
}

TEST_F(NavTestWorld, ObstaclesAreCarvedWithTheAgentRadiusAround) {
    Floor({0, 0, 0}, {20, 0, 20});
    Obstacle({0, 1, 0}, {2, 2, 2});
    Surface();
    engine::NavHit hit;
    // The box's side is 1 from its centre; agents keep 0.5 more.
    ASSERT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 2.2f, &hit));
    EXPECT_NEAR(hit.distance, 1.5f, 0.15f);
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0, 0}, 1.2f, &hit));
    // Bounds the carving from the other side: walkable ground has to begin by 1.7 at the latest,
    // so the margin cannot be much wider than the radius.
    EXPECT_TRUE(engine::NavMesh::SamplePosition({1.6f, 0, 0}, 0.1f, &hit));
}

TEST_F(NavTestWorld, RotatedObstacleCarvesItsOwnShapeNotItsBounds) {
    Floor({0, 0, 0}, {20, 0, 20});
    engine::NavObstacle& bar = Obstacle({0, 1, 0}, {4, 2, 1}, 45.0f);
    Surface();
    const engine::Transform& t = bar.GetTransform();
    const glm::vec3 base(0, 0, 0);
    // 1.5 along the long side is inside the bar; 1.5 across it is clear of bar and radius,
    // though still inside the bar's axis-aligned bounds.
    const glm::vec3 along = base + glm::normalize(t.Right() * glm::vec3(1, 0, 1)) * 1.5f;
    // Multiplying by (1, 0, 1) drops the height. The bar reaches 0.5 to this side and the radius
    // adds 0.5, so ground is walkable from about 1.0 and a point at 1.5 is clear.
    const glm::vec3 across = base + glm::normalize(t.Forward() * glm::vec3(1, 0, 1)) * 1.5f;
    // Guards the premise of the test: turned by 45 degrees, the bar's bounds reach (2 + 0.5) *
    // 0.707, about 1.77, on each axis. The point lies at about 1.06 on both, so carving by bounds
    // would block it.
    ASSERT_LT(std::abs(across.x), 1.77f);
    ASSERT_LT(std::abs(across.z), 1.77f);
    EXPECT_FALSE(engine::NavMesh::SamplePosition(along, 0.3f, nullptr));
    EXPECT_TRUE(engine::NavMesh::SamplePosition(across, 0.3f, nullptr));
}

// An obstacle given no size carves its object's mesh box, centre included.
TEST_F(NavTestWorld, AnObstacleWithoutASizeCarvesItsMeshBox) {
    Floor({0, 0, 0}, {20, 0, 20});
    engine::Object& shelf = world->CreateObject("Shelf");
    auto& mesh = shelf.AddComponent<engine::MeshFilter>();
    mesh.size = {2, 2, 6};
    mesh.center = {4, 1, 0};
    auto& obstacle = shelf.AddComponent<engine::NavObstacle>();
    EXPECT_EQ(obstacle.Size(), glm::vec3(2, 2, 6));
    EXPECT_EQ(obstacle.Center(), glm::vec3(4, 1, 0));
    Surface();
    EXPECT_FALSE(engine::NavMesh::SamplePosition({4, 0, 2.5f}, 0.3f, nullptr)) << "inside the mesh box";
    // With its centre the box spans x from 3 to 5. Were the centre ignored, it would span -1 to 1
    // and block this point.
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 0.3f, nullptr)) << "the object's origin is clear";
}

// Covers both ways of switching geometry off, the whole object and the obstacle component alone.
// Each is done before the surface is built.
TEST_F(NavTestWorld, OnlyActiveGeometryCounts) {
    Floor({0, 0, 0}, {20, 0, 20});
    Floor({50, 0, 0}, {10, 0, 10}, "Off").GetObject().SetActive(false);
    Obstacle({0, 1, 0}, {2, 2, 2}).GetObject().SetActive(false);
    engine::NavObstacle& disabled = Obstacle({5, 1, 5}, {2, 2, 2});
    disabled.SetEnabled(false);
    Surface();
    // 0.1 is far less than the 1.5 an active box would clear around its centre, so a hit here
    // means nothing was carved.
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 0.1f, nullptr));
    EXPECT_TRUE(engine::NavMesh::SamplePosition({5, 0, 5}, 0.1f, nullptr));
    EXPECT_FALSE(engine::NavMesh::SamplePosition({50, 0, 0}, 2.2f, nullptr));
}

TEST_F(NavTestWorld, FullyBlockedAreaLeavesNoMesh) {
    // Has to exist before the surface is built to catch what the build logs.
    navtest::LogCapture quiet;
    Floor({0, 0, 0}, {4, 0, 4});
    Obstacle({0, 1, 0}, {6, 2, 6});
    engine::NavSurface& surface = Surface();
    // The build did run; it is the 6 m box over the 4 m floor that leaves nothing walkable.
    EXPECT_EQ(surface.BuildCount(), 1u);
    EXPECT_FALSE(engine::NavMesh::HasData());
    EXPECT_EQ(quiet.Problems(), 0) << "an empty area is not an error";
}

} // namespace
