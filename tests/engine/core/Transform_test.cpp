/*
 * Checks how transforms compose local poses through parents, turn world writes back into local
 * values, and tell observers when a pose goes stale. Most tests build objects in the inherited
 * TestWorld and alternate writes with reads. In the observer test a read is part of the sequence,
 * because it makes the next change count again.
 */
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "tests/common/TestWorld.h"

namespace {

using engine::Object;

// Compares each axis on its own, so eps bounds the error per component and not the distance
// between the points.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                        << b.y << "," << b.z;
}

class TransformTest : public engine::testing::TestWorld {};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Object& parent = Make("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    Object& child = Make("child", &parent);
    // Scale applies first, then rotation, then translation: (0,0,1) doubles to (0,0,2), turns to
    // (2,0,0) and moves by the parent's 10 to (12,0,0).
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // +z of a parent turned 90 degrees about y points along world +x.
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
    ExpectNear(child.GetTransform().Right(), {0, 0, -1});
    ExpectNear(child.GetTransform().Up(), {0, 1, 0});

    // The world write is taken back through the parent: (10,4,0) less (10,0,0) is (0,4,0), which
    // the turn about y leaves alone and the scale of 2 halves.
    child.GetTransform().SetPosition({10, 4, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
    parent.GetTransform().SetLocalPosition({0, 0, 0});
    ExpectNear(child.GetTransform().Position(), {0, 4, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    Object& a = Make("a");
    a.GetTransform().SetLocalPosition({5, 0, 0});
    Object& b = Make("b");
    b.GetTransform().SetLocalPosition({1, 2, 3});
    b.SetParent(&a);
    ExpectNear(b.GetTransform().Position(), {1, 2, 3});
    ExpectNear(b.GetTransform().LocalPosition(), {-4, 2, 3});
    // With false the local position is kept instead, so (-4,2,3) becomes the world position once
    // there is no parent.
    b.SetParent(nullptr, false);
    ExpectNear(b.GetTransform().Position(), {-4, 2, 3});
    EXPECT_THROW(a.SetParent(&a), std::invalid_argument);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
    Object& o = Make("o");
    o.GetTransform().SetPosition({1, 0, 1});
    o.GetTransform().LookAt({1, 0, 5});
    ExpectNear(o.GetTransform().Forward(), {0, 0, 1});
    o.GetTransform().LookAt({-3, 0, 1});
    ExpectNear(o.GetTransform().Forward(), {-1, 0, 0});
    o.GetTransform().LookAt({1, 10, 1}); // straight up: no NaN
    ExpectNear(o.GetTransform().Forward(), {0, 1, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 270, 5}};
    for (const auto& e : cases) {
        const glm::quat q = engine::EulerToQuat(e);
        // The angles themselves may differ, as 350 and -10 degrees about x are one rotation. So
        // are q and -q, hence the absolute value of the dot product.
        const glm::quat back = engine::EulerToQuat(engine::QuatToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
}

// The observer of a transform hears every change of its world pose that it has not read yet,
// through any ancestor, and nothing once it stops watching or the transform is gone.
struct CountingObserver final : engine::TransformObserver {
    int heard = 0;
    void TransformChanged() override { ++heard; }
};

TEST_F(TransformTest, ObserversHearChangesOfTheWorldPose) {
    Object& grand = Make("grand");
    Object& parent = Make("parent", &grand);
    Object& child = Make("child", &parent);
    CountingObserver seen;
    seen.Watch(&child.GetTransform());
    (void)child.GetTransform().Position(); // read: clean
    child.GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_EQ(seen.heard, 1);
    (void)child.GetTransform().Position();
    grand.GetTransform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(seen.heard, 2);
    grand.GetTransform().SetLocalPosition({0, 1, 0}); // unread since: already told
    EXPECT_EQ(seen.heard, 2);
    (void)child.GetTransform().Position();
    // Detaching keeps the world position at (0,1,0) + 2 * (1,0,0) = (2,1,0), yet the observer is
    // still told once.
    parent.GetTransform().SetParent(nullptr);
    EXPECT_EQ(seen.heard, 3);
    ExpectNear(child.GetTransform().Position(), {2, 1, 0});
    seen.Watch(nullptr);
    child.GetTransform().SetLocalPosition({0, 0, 0});
    EXPECT_EQ(seen.heard, 3);

    CountingObserver first, second;
    first.Watch(&child.GetTransform());
    second.Watch(&child.GetTransform());
    // The pose is unread since the write of zero, but observers that began watching after that
    // write still hear this one.
    child.GetTransform().SetLocalPosition({1, 1, 1});
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(second.heard, 1);
    world().Destroy(child);
    StepFrames(1);
    EXPECT_EQ(first.Watched(), nullptr); // the transform went first
    EXPECT_EQ(second.Watched(), nullptr);
}

} // namespace
