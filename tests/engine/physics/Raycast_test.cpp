/*
 * Casts rays through small scenes and checks what comes back: which object, at what point, normal
 * and distance. Scenes are built through the fixture, and most casts follow a change of layer,
 * transform, size or active state with no world step between, so the query itself must pick the
 * change up. Where a step does come first, as after a destroy, the order is part of what is
 * tested. Expected distances follow from the shapes: a unit box centred at z = 5 is met at 4.5.
 * The last tests build Worlds of their own, to cover how a PhysicsWorld comes and goes with its
 * World and where it runs in the frame.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// Compares axis by axis, so a failure names the component that is off. The tolerance is absolute,
// not relative.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A row of unit boxes along +x: "Hitbox" on "Ignore Raycast" nearest, then one on each named layer.
class RaycastLayers : public physics_test::PhysicsFixture {
protected:
    // The ray runs along the middle of the row and the boxes do not overlap, so the near faces
    // stand at x = 1.5, 4.5, 9.5 and 14.5. The nearest box whose layer is in the mask is therefore
    // the one right answer.
    void SetUp() override {
        Box("Hitbox", {2, 0, 0}, glm::vec3(1), Layers::IgnoreRaycast);
        Box("Car", {5, 0, 0}, glm::vec3(1), Layers::Cars);
        Box("Truck", {10, 0, 0}, glm::vec3(1), Layers::TowTruck);
        Box("Player", {15, 0, 0}, glm::vec3(1), Layers::Player);
    }
    // Gives the name of the first thing hit, or an empty string for a miss. Every box here is
    // named, so the two cannot be confused. The hit is read only after the cast has returned true.
    std::string Cast(LayerMask mask, float maxDistance = Physics::Infinity) {
        RaycastHit hit;
        if (!Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit, maxDistance, mask)) return "";
        return hit.object->Name();
    }
};

TEST_F(RaycastLayers, RayHitsOnlyLayersInItsMask) {
    struct Case {
        LayerMask mask;
        float maxDistance;
        const char* expected;
    };
    // The two limited casts lie either side of Car's near face at x = 5 - 0.5 = 4.5: a ray of 4.4
    // stops short of it and one of 4.6 reaches it.
    const Case cases[] = {
        {LayerMask::DefaultRaycastLayers(), Physics::Infinity, "Car"}, // "Ignore Raycast" is passed by
        {LayerMask::GetMask("TowTruck"), Physics::Infinity, "Truck"},
        {LayerMask::GetMask("Player"), Physics::Infinity, "Player"},
        {LayerMask::GetMask("Player", "TowTruck"), Physics::Infinity, "Truck"},
        {LayerMask::GetMask("Ignore Raycast"), Physics::Infinity, "Hitbox"}, // unless asked for
        {LayerMask::Everything(), Physics::Infinity, "Hitbox"},
        {LayerMask::GetMask("Default"), Physics::Infinity, ""},
        {LayerMask::None(), Physics::Infinity, ""},
        {LayerMask::GetMask("Cars"), 4.4f, ""},
        {LayerMask::GetMask("Cars"), 4.6f, "Car"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cast(c.mask, c.maxDistance), c.expected)
            << "mask " << c.mask.value << " up to " << c.maxDistance;
}

// No step runs between the layer change and the cast, so the new layer must count without waiting
// for the simulation. With Car out of the default mask, the next box along is Truck.
TEST_F(RaycastLayers, LayerChangesAreSeenAtOnce) {
    Object* car = world.FindObject("Car");
    car->SetLayer(Layers::IgnoreRaycast);
    EXPECT_EQ(Cast(LayerMask::DefaultRaycastLayers()), "Truck");
    car->SetLayer(Layers::Cars);
    EXPECT_EQ(Cast(LayerMask::DefaultRaycastLayers()), "Car");
}

using RaycastTest = physics_test::PhysicsFixture;

TEST_F(RaycastTest, HitReportsColliderPointNormalAndDistance) {
    struct Case {
        const char* name;
        std::function<Collider&(Object&)> make;
        glm::vec3 origin;
        glm::vec3 point;
        glm::vec3 normal;
    };
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    // The sphere's ray passes 1 above the centre of a radius of 2, so it enters sqrt(4 - 1) =
    // 1.732 before z = 10, and the normal is (0, 1, -1.732) / 2. The turned box has its face 1
    // from the centre, which along the ray is 1 / cos 30 = 1.155. The capsule's ray passes 0.2
    // beyond the cap's centre, so it enters sqrt(0.25 - 0.04) = 0.458 before z = 10, with a normal
    // of 0.2 / 0.5 = 0.4 in x.
    const Case cases[] = {
        {"sphere",
         [](Object& o) -> Collider& {
             auto& s = o.AddComponent<SphereCollider>();
             s.SetRadius(2);
             return s;
         },
         {0, 1, 0},
         {0, 1, 10 - std::sqrt(3.0f)},
         {0, 0.5f, -c30}},
        // A 2 m cube turned 30 degrees about y: the ray meets its turned -z face.
        {"box",
         [](Object& o) -> Collider& {
             o.GetTransform().SetEulerAngles({0, 30, 0});
             auto& b = o.AddComponent<BoxCollider>();
             b.SetSize(glm::vec3(2));
             return b;
         },
         {0, 0, 0},
         {0, 0, 10 - 1 / c30},
         {-s30, 0, -c30}},
        // A capsule lying along x: past the end of its straight part the ray meets a cap.
        {"capsule",
         [](Object& o) -> Collider& {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetDirection(0);
             c.SetRadius(0.5f);
             // The height includes both caps: 3 - 2 * 0.5 leaves a straight part of 2, which ends
             // at x = 1, short of the ray at x = 1.2.
             c.SetHeight(3);
             return c;
         },
         {1.2f, 0, 0},
         {1.2f, 0, 10 - std::sqrt(0.21f)},
         {0.4f, 0, -std::sqrt(0.21f) / 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& o = Make(c.name, {0, 0, 10});
        Collider& collider = c.make(o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, {0, 0, 3}, &hit)); // direction need not be unit length
        EXPECT_EQ(hit.collider, &collider);
        EXPECT_EQ(hit.object, &o);
        EXPECT_EQ(hit.rigidbody, nullptr);
        ExpectVec(hit.point, c.point);
        ExpectVec(hit.normal, c.normal);
        // The distance is in world units, not in multiples of the direction passed in, which is 3
        // long here.
        EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 1e-3f);
        // The next shape is made at the same place, so this one has to leave or it could be hit in
        // its stead.
        o.SetActive(false);
    }
}

// Three colliders stand one behind the other, and each change takes out or brings back the nearest
// one left, so the name of the first hit tells whether it worked. Child goes by way of its
// inactive parent, Near by its object, then by its component, then by destruction.
TEST_F(RaycastTest, CollidersThatDoNotWorkAreNotHit) {
    BoxCollider& nearBox = Box("Near", {0, 0, 5}, glm::vec3(1));
    Box("Far", {0, 0, 10}, glm::vec3(1));
    Object& parent = Make("Parent");
    Object& child = Make("Child", {0, 0, 3}, 0, &parent);
    child.AddComponent<SphereCollider>();
    auto first = [&] {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit) ? hit.object->Name() : std::string();
    };
    EXPECT_EQ(first(), "Child");
    parent.SetActive(false);
    EXPECT_EQ(first(), "Near");
    nearBox.GetObject().SetActive(false);
    EXPECT_EQ(first(), "Far");
    nearBox.GetObject().SetActive(true);
    EXPECT_EQ(first(), "Near");
    nearBox.SetEnabled(false);
    EXPECT_EQ(first(), "Far");
    // Near must work again before it is destroyed, or the next cast could not show that it stays
    // until the frame ends.
    nearBox.SetEnabled(true);
    world.Destroy(nearBox.GetObject());
    EXPECT_EQ(first(), "Near"); // destruction waits for the end of the frame
    world.Step();
    EXPECT_EQ(first(), "Far");
}

// The ray starts at Truck's centre, inside its span of z = -2.5 to 2.5. Next begins at 6 - 2.5 =
// 3.5, within the limit of 6, and the distance still counts from the origin of the ray, not from
// where it leaves Truck.
TEST_F(RaycastTest, RayStartingInsideAColliderHitsWhatLiesBeyond) {
    Box("Truck", {0, 1, 0}, {2, 2, 5}, Layers::TowTruck);
    Box("Next", {0, 1, 6}, {2, 2, 5}, Layers::TowTruck);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 6, LayerMask::GetMask("TowTruck")));
    EXPECT_EQ(hit.object->Name(), "Next");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(RaycastTest, QueriesSeeTransformsAsTheyAreNow) {
    Object& parent = Make("Parent");
    BoxCollider& box = Box("Box", {0, 0, 5}, glm::vec3(1));
    box.GetObject().SetParent(&parent);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 10));
    // This sets the world position. The parent is still at the origin, so the box now sits 20 from
    // it, the offset that the parent's move and scale below work on.
    box.GetTransform().SetPosition({0, 0, 20});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 10));
    parent.GetTransform().SetPosition({0, 0, -14}); // the parent carries the box to z = 6
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 10));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    box.SetSize({1, 1, 3}); // and shape changes
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    parent.GetTransform().SetLocalScale(glm::vec3(2)); // box now at z = -14 + 2 * 20, 6 m deep
    // This cast has no limit: the box's near face is now at 26 - 3 = 23, past the 10 used above.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 23.0f, 1e-3f);
}

// Zone stands in front of Wall, so the first cast must stop at the trigger by default, and the
// second must go on through it.
TEST_F(RaycastTest, TriggersAreHitUnlessIgnored) {
    Box("Zone", {0, 0, 3}, glm::vec3(1)).SetTrigger(true);
    Box("Wall", {0, 0, 8}, glm::vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.object->Name(), "Zone");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, Physics::Infinity,
                                 LayerMask::DefaultRaycastLayers(), QueryTriggers::Ignore));
    EXPECT_EQ(hit.object->Name(), "Wall");
}

TEST_F(RaycastTest, HitOnABodyNamesTheColliderAndTheBody) {
    Object& car = Make("Car", {0, 0, 0}, Layers::Cars);
    auto& rb = car.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    auto& rear = car.AddComponent<BoxCollider>();
    rear.SetCenter({0, 0, -1});
    // One body carries two boxes, so a hit has to be traced to the box that was met. From z = -10
    // the rear face at -1.5 is 8.5 away; from z = 10 the front face at 3.5 is 6.5 away.
    auto& front = car.AddComponent<BoxCollider>();
    front.SetCenter({0, 0, 3});
    auto& zone = car.AddComponent<SphereCollider>(); // triggers never join the body
    zone.SetTrigger(true);
    zone.SetCenter({0, 5, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, &rear);
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, &hit));
    EXPECT_EQ(hit.collider, &front);
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 5, -10}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, &zone);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(Physics().BodyCount(), 1u);
    // The one static collider is the zone, held apart from the body though it is on the same
    // object. That is why its hit names no rigidbody.
    EXPECT_EQ(Physics().StaticColliderCount(), 1u);
    car.GetTransform().SetPosition({0, 0, 4}); // a kinematic body between steps
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 12.5f, 1e-3f);
}

TEST_F(RaycastTest, DegenerateRaysHitNothing) {
    Box("Box", {0, 0, 0}, glm::vec3(10));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The control: the box is in the way and in reach, so the misses below come from the ray
    // itself, which has no direction, a NaN or no length.
    EXPECT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}));
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, nan}));
    EXPECT_FALSE(Physics::Raycast({nan, 0, -20}, {0, 0, 1}));
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, nullptr, 0));
}

// Worlds made and dropped one after another, each with bodies, joints and colliders; the
// sanitizer build catches anything left pointing into an old one.
TEST(PhysicsWorldLifetime, EachWorldHasItsOwnPhysicsWorld) {
    for (int round = 0; round < 3; ++round) {
        World world(std::make_unique<VirtualClock>(0.02));
        EXPECT_EQ(world.FindSystem<PhysicsWorld>(), nullptr);
        Object& ground = world.CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        Object& anchor = world.CreateObject("Anchor");
        anchor.GetTransform().SetPosition({0, 5, 0});
        auto& rb = anchor.AddComponent<Rigidbody>();
        rb.SetKinematic(true);
        Object& weight = world.CreateObject("Weight");
        weight.GetTransform().SetPosition({0, 4, 0});
        weight.AddComponent<SphereCollider>();
        weight.AddComponent<SpringJoint>().SetConnectedBody(&rb);
        for (int i = 0; i < 10; ++i)
            world.Step();
        ASSERT_NE(world.FindSystem<PhysicsWorld>(), nullptr);
        EXPECT_EQ(world.FindSystem<PhysicsWorld>()->JointCount(), 1u);
        // The call names no World, so it has to find the physics of this round's one, not of one
        // already gone.
        EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
        if (round == 1) world.Destroy(weight); // some go before the World, some with it
        // Destruction waits for the end of a frame, so this step is what removes the weight and
        // its joint while the World lives on.
        world.Step();
    }
}

// Asking for the system is enough to create it and hook it in. The order lets what the fixed
// components do count in the same frame's physics step.
TEST(PhysicsWorldLifetime, PhysicsRunsRightAfterFixedComponents) {
    World world(std::make_unique<VirtualClock>(0.02));
    world.System<PhysicsWorld>();
    EXPECT_EQ(world.HookNames(Phase::FixedUpdate), (std::vector<std::string>{"FixedComponents", "Physics"}));
}

} // namespace
