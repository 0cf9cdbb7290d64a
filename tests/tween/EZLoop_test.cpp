/*
 * Runs an EZLoop component on a clock of a quarter second per frame, so a one-second cycle takes
 * four frames, and compares the object's scale and yaw with the curves. The tests cover repeating,
 * stopping and restarting with the object's active state, copying, and destruction in mid-cycle.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tween/EZLoop.h"

using engine::AnimationCurve;
using game::EZLoop;

namespace {

class EZLoopTest : public ::testing::Test {
protected:
    engine::World world{std::make_unique<engine::VirtualClock>(0.25)};
    engine::Object* object = nullptr;

    // One-second cycles: scale y 1 -> 2 and half a turn about y.
    void SetUp() override {
        object = &world.CreateObject("Spinner");
        // Kept inactive while the curves are set; each test activates it when its loop is to
        // start.
        object->SetActive(false);
        auto& loop = object->AddComponent<EZLoop>();
        loop.scaleY = AnimationCurve::Linear(0, 1, 1, 2);
        // rotY is in turns, so 0.5 is 180 degrees. A quarter into the cycle gives 0.125 of a turn,
        // or 45 degrees, with scale y 1.25.
        loop.rotY = AnimationCurve::Linear(0, 0, 1, 0.5f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
    static void ExpectPose(engine::Object& o, float scaleY, float yawDegrees) {
        const auto& t = o.GetTransform();
        EXPECT_NEAR(t.LocalScale().x, 1.0f, 1e-5f);
        EXPECT_NEAR(t.LocalScale().y, scaleY, 1e-5f);
        const glm::quat expected = engine::EulerToQuat({0, yawDegrees, 0});
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), expected)), 1.0f, 1e-5f) << "yaw " << yawDegrees;
    }
};

TEST_F(EZLoopTest, RepeatsTheCycleWhileActive) {
    object->SetActive(true);
    Frames(1);
    ExpectPose(*object, 1.25f, 45);
    Frames(2);
    ExpectPose(*object, 1.75f, 135);
    Frames(1); // the cycle ends and the next starts at p = 0 in the same tick
    // A cycle that merely ended would show scale 2 and 180 degrees here.
    ExpectPose(*object, 1.0f, 0);
    Frames(2);
    ExpectPose(*object, 1.5f, 90);
}

TEST_F(EZLoopTest, StopsWhenInactiveAndStartsAfreshWhenActiveAgain) {
    object->SetActive(true);
    Frames(2);
    object->SetActive(false);
    Frames(3);
    ExpectPose(*object, 1.5f, 90);
    object->SetActive(true);
    Frames(1);
    // One frame into a new cycle; resuming the old one would give 1.75 and 135 degrees.
    ExpectPose(*object, 1.25f, 45);
}

TEST_F(EZLoopTest, ACopyRunsItsOwnTween) {
    object->SetActive(true);
    Frames(1);
    engine::Object& copy = world.Instantiate(*object);
    // Stopping the copy must leave the original's tween running, and that tween must not move the
    // copy, which keeps the pose it was copied with.
    copy.SetActive(false);
    Frames(1);
    ExpectPose(*object, 1.5f, 90);
    ExpectPose(copy, 1.25f, 45);
}

TEST_F(EZLoopTest, DestroyedObjectStopsItsTween) {
    object->SetActive(true);
    Frames(1);
    world.Destroy(*object);
    Frames(3); // would touch the freed component if its tween went on
    // There is no value to compare: the test passes by getting through the frames above.
    SUCCEED();
}

} // namespace
