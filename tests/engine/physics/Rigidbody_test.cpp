/*
 * Steps bodies through falls, pushes and changes of state, and compares where they end up with
 * sums done by hand. The expected falls are those of the stepped integration, velocity first and
 * then position, not of g t^2 / 2. Gravity is switched off where a force or drag is measured
 * alone. Times are whole numbers of 0.02 s steps, so one second is 50 of them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class RigidbodyTest : public physics_test::PhysicsFixture {
protected:
    // With a radius of 0.5 and the floor's top at y = 0, a ball at rest has its centre at y = 0.5.
    Rigidbody& Ball(const glm::vec3& position, int layer = 0) {
        Object& o = Make("Ball", position, layer);
        o.AddComponent<SphereCollider>().SetRadius(0.5f);
        return o.AddComponent<Rigidbody>();
    }
    void Floor() { Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    float Y(const Rigidbody& b) const { return b.GetTransform().Position().y; }
};

// The sum is 1275 times 9.81 * 0.02^2 = 0.003924, a fall of 5.003 m. The continuous formula gives
// 4.905 m, well outside the tolerance.
TEST_F(RigidbodyTest, DynamicBodyFallsAndWritesItsPoseBack) {
    Rigidbody& ball = Ball({0, 20, 0});
    Seconds(1);
    // Fifty steps of 0.02 s under 9.81 m/s2 (velocity first, then position).
    EXPECT_NEAR(Y(ball), 20 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(ball.Velocity().y, -9.81f, 1e-3f);
}

TEST_F(RigidbodyTest, BodyComesToRestOnAStaticCollider) {
    Floor();
    Rigidbody& ball = Ball({0, 3, 0});
    Seconds(4);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
    EXPECT_LT(glm::length(ball.Velocity()), 0.05f);
}

TEST_F(RigidbodyTest, LayersSetApartPassThroughEachOther) {
    Floor();
    Physics().IgnoreLayerCollision(Layers::Player, Layers::Default);
    // Read back with the layers the other way round: the setting belongs to the pair, not to an
    // order.
    EXPECT_TRUE(Physics().GetIgnoreLayerCollision(Layers::Default, Layers::Player));
    Rigidbody& ghost = Ball({-3, 2, 0}, Layers::Player);
    Rigidbody& ball = Ball({3, 2, 0}, Layers::Cars);
    Seconds(2);
    EXPECT_LT(Y(ghost), -5.0f);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
    // Moving a resting body to the ignored layer lets it drop.
    ball.GetObject().SetLayer(Layers::Player);
    Seconds(1);
    EXPECT_LT(Y(ball), -1.0f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    Floor();
    Rigidbody& ball = Ball({2, 0.5f, 0});
    Object& pusher = Make("Pusher", {-2, 0.5f, 0});
    pusher.AddComponent<BoxCollider>();
    auto& rb = pusher.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    Seconds(0.5f);
    float x = -2;
    for (int frame = 0; frame < 150; ++frame) { // 2 m/s for 3 s
        // The move comes before the step, which works out the body's velocity from it: 0.04 m in
        // 0.02 s is 2 m/s. Over 150 frames that is 6 m, from x = -2 to 4, so the box's face ends
        // at 4.5 and the ball's centre near 5.
        x += 2 * kStep;
        pusher.GetTransform().SetPosition({x, 0.5f, 0});
        world.Step();
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 4.0f, 1e-4f); // the transform is the master
    EXPECT_NEAR(rb.Velocity().x, 2.0f, 1e-3f);
    EXPECT_GT(ball.GetTransform().Position().x, 4.9f); // pushed ahead of the box
}

TEST_F(RigidbodyTest, SettingTheTransformTeleportsADynamicBody) {
    Rigidbody& ball = Ball({0, 10, 0});
    Seconds(1);
    // The velocity outlives the move: after 1 s it is 9.81 m/s, and the next step makes it about
    // 10, or 0.2 m in a frame. From rest the ball would drop only 0.004 m.
    ball.GetTransform().SetPosition({5, 30, 0});
    world.Step();
    EXPECT_NEAR(ball.GetTransform().Position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(Y(ball), 30 - 10.0f * 0.02f, 0.01f); // it keeps falling from the new place
}

// Force and Impulse are divided by the mass, Force and Acceleration are multiplied by the step,
// giving 0.1, 0.2, 5 and 10 m/s.
TEST_F(RigidbodyTest, ForcesChangeVelocityByTheirMode) {
    struct Case {
        ForceMode mode;
        float deltaV; // after one step, from a push of 10 on 2 kg
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody& body = Ball({0, 0, 0});
        body.SetUseGravity(false);
        body.SetMass(2);
        world.Step();
        body.AddForce({10, 0, 0}, c.mode);
        world.Step();
        EXPECT_NEAR(body.Velocity().x, c.deltaV, 1e-4f) << int(c.mode);
        world.Step(); // a force lasts one step
        EXPECT_NEAR(body.Velocity().x, c.deltaV, 1e-4f) << int(c.mode);
        // The next case starts its ball at the same place, and the two would collide.
        body.GetObject().SetActive(false);
    }
}

TEST_F(RigidbodyTest, DragSlowsByItsRatePerSecond) {
    Rigidbody& body = Ball({0, 0, 0});
    body.SetUseGravity(false);
    body.SetDrag(1);
    body.SetVelocity({10, 0, 0});
    Seconds(1);
    // The decay is exponential: 10 / e = 3.679. Taking off 2% at each of the 50 steps would leave
    // 3.642, outside the tolerance.
    EXPECT_NEAR(body.Velocity().x, 10 * std::exp(-1.0f), 0.01f);
}

TEST_F(RigidbodyTest, SwitchingToKinematicHoldsTheBodyAndBackDropsItFromRest) {
    Rigidbody& ball = Ball({0, 50, 0});
    Seconds(1);
    ball.SetKinematic(true);
    const float held = Y(ball);
    Seconds(1);
    EXPECT_EQ(Y(ball), held);
    ball.SetKinematic(false);
    Seconds(1);
    // Had the ball kept its 9.81 m/s from before the switch, it would be almost 10 m lower.
    EXPECT_NEAR(Y(ball), held - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-2f);
}

TEST_F(RigidbodyTest, WithoutItsBodyAColliderStaysAsAStaticOne) {
    Rigidbody& ball = Ball({0, 5, 0});
    // Only the body component goes off. The object stays active, so its sphere can still be hit,
    // now with no rigidbody.
    ball.SetEnabled(false);
    Seconds(1);
    EXPECT_EQ(Y(ball), 5.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(Physics().StaticColliderCount(), 1u);
    ball.SetEnabled(true);
    Seconds(1);
    EXPECT_LT(Y(ball), 1.0f);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidbody, &ball);
}

TEST_F(RigidbodyTest, NoStepsWhileTimeStandsStill) {
    Rigidbody& ball = Ball({0, 5, 0});
    world.GetTime().SetTimeScale(0);
    Seconds(1);
    EXPECT_EQ(Y(ball), 5.0f);
    world.GetTime().SetTimeScale(0.5f);
    // The step keeps its 0.02 s and runs half as often: 50 steps fall 5.003 m, while 100 steps of
    // 0.01 s would fall 4.954 m and fail.
    Seconds(2); // one second of scaled time
    EXPECT_NEAR(Y(ball), 5 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-2f);
}

} // namespace
