/*
 * Checks the world-space box that WorldBounds() reports for box, sphere and capsule colliders
 * under rotation, scale and parenting. A table drives the shape cases: an object is made at the
 * origin, turned and scaled, given its collider, and its bounds are compared with hand-worked
 * centres and extents (half sizes). No frame is stepped in these tests, so the bounds have to
 * follow from the transform and shape as they stand at the call.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using ColliderBounds = physics_test::PhysicsFixture;

TEST_F(ColliderBounds, WorldBoundsEncloseTheTransformedShape) {
    const float r2 = std::sqrt(0.5f);
    struct Case {
        const char* name;
        glm::vec3 euler;
        glm::vec3 scale;
        std::function<void(Object&)> make;
        glm::vec3 center;
        glm::vec3 extents;
    };
    const Case cases[] = {
        // A 2 x 1 x 4 box turned 45 degrees about y: its enclosing box, not its true shape.
        {"box turned about y",
         {0, 45, 0},
         glm::vec3(1),
         [](Object& o) {
             // Half sizes are 1, 0.5 and 2; at 45 degrees x and z both get (1 + 2) * r2, about
             // 2.12.
             o.AddComponent<BoxCollider>().SetSize({2, 1, 4});
         },
         {0, 0, 0},
         {3 * r2, 0.5f, 3 * r2}},
        {"box turned about z",
         {0, 0, 90},
         glm::vec3(1),
         [](Object& o) {
             o.AddComponent<BoxCollider>().SetSize({2, 1, 4});
         },
         {0, 0, 0},
         {0.5f, 1, 2}},
        {"box scaled, centre offset and turned",
         {0, 90, 0},
         {2, 1, 1},
         [](Object& o) {
             auto& b = o.AddComponent<BoxCollider>();
             // Scaling x by 2 puts the centre at x = 2 and makes the half size there 1; the turn
             // about y then carries +x to -z, giving a centre of z = -2 and a z extent of 1.
             b.SetCenter({1, 0, 0});
         },
         {0, 0, -2},
         {0.5f, 0.5f, 1}},
        {"sphere takes the largest scale",
         {10, 20, 30},
         {1, 3, -2},
         [](Object& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); },
         {0, 0, 0},
         glm::vec3(1.5f)},
        {"capsule laid down",
         {0, 0, 90},
         glm::vec3(1),
         [](Object& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetHeight(3);
         },
         {0, 0, 0},
         {1.5f, 0.5f, 0.5f}},
        {"capsule shorter than its width is a sphere",
         {0, 0, 0},
         glm::vec3(1),
         [](Object& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetDirection(2);
             // 0.2 is less than the 1.0 across both round caps, so the radius alone sets the
             // extents, whatever the direction.
             c.SetHeight(0.2f);
         },
         {0, 0, 0},
         glm::vec3(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& o = Make(c.name, {0, 0, 0});
        o.GetTransform().SetEulerAngles(c.euler);
        o.GetTransform().SetLocalScale(c.scale);
        c.make(o);
        const Bounds b = o.GetComponent<Collider>()->WorldBounds();
        ExpectVec(b.Center(), c.center);
        ExpectVec(b.Extents(), c.extents);
    }
}

TEST_F(ColliderBounds, FollowTheTransformAlsoWhileInactive) {
    Object& parent = Make("Parent", {10, 0, 0});
    parent.GetTransform().SetLocalScale(glm::vec3(2));
    Object& child = Make("Child", {0, 0, 0}, 0, &parent);
    // Replaces the position from Make: world x is 10 + 2 * 1 = 12, and the parent's scale doubles
    // the unit box to extents of 1.
    child.GetTransform().SetLocalPosition({1, 0, 0});
    auto& box = child.AddComponent<BoxCollider>();
    parent.SetActive(false);
    ExpectVec(box.WorldBounds().Center(), {12, 0, 0});
    ExpectVec(box.WorldBounds().Extents(), glm::vec3(1));
    parent.GetTransform().SetPosition({0, 5, 0});
    ExpectVec(box.WorldBounds().Center(), {2, 5, 0});
    EXPECT_TRUE(box.WorldBounds().Contains({3, 6, 1})); // faces count as inside
    EXPECT_FALSE(box.WorldBounds().Contains({3.01f, 6, 1}));
}

} // namespace
