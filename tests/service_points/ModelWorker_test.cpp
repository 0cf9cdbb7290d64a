/*
 * Moves a test worker over the fixture's floor and checks where it walks, which way it faces and
 * the speed it publishes. The tests set the worker's target, step the world and read back the
 * transform; the worker's `asked` counter shows how often it was asked for a target. The last test
 * uses that counter to show that ticking depends on the worker being enabled and on the "Runner"
 * object existing.
 */
#include <gtest/gtest.h>

#include "engine/reflect/Reflect.h"
#include "tests/service_points/WorkerFixture.h"

GS_REGISTER_TYPE(game::testing::TestWorker)

using namespace game;
using game::testing::TestWorker;
using game::testing::WorkerTest;

namespace {

// Distance over the ground only; height is left out.
float Ground(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

TEST_F(WorkerTest, WalksToItsTargetFollowingItAsItMovesAndPublishesItsSpeed) {
    TestWorker& worker = MakeWorker({-8, 0, 0});
    engine::Object& target = Make("Target");
    target.GetTransform().SetPosition({8, 0, 0});
    worker.target = &target.GetTransform();
    StepSeconds(1);
    // A share of top speed, not units a second: the walk below covers about 17.9 units in 7
    // seconds, which 1 unit a second could not do.
    EXPECT_GT(worker.Speed.Value(), 0.9f); // at its top speed
    EXPECT_LE(worker.Speed.Value(), 1.01f);
    // Turned towards where it walks (+x).
    EXPECT_GT(worker.GetTransform().Forward().x, 0.9f);
    target.GetTransform().SetPosition({8, 0, 8});
    StepSeconds(6);
    EXPECT_LT(Ground(worker.GetTransform().Position(), {8, 0, 8}), 0.3f);
    EXPECT_LT(worker.Speed.Value(), 0.05f);
}

TEST_F(WorkerTest, WithoutATargetItKeepsWalkingToTheLastPointItWasSent) {
    TestWorker& worker = MakeWorker({-8, 0, 0});
    engine::Object& target = Make("Target");
    target.GetTransform().SetPosition({8, 0, -4});
    worker.target = &target.GetTransform();
    // The worker needs these frames to be sent to the point before the target is cleared.
    StepFrames(3);
    worker.target = nullptr;
    target.GetTransform().SetPosition({-8, 0, 8}); // no longer followed
    StepSeconds(7);
    EXPECT_LT(Ground(worker.GetTransform().Position(), {8, 0, -4}), 0.3f);
}

TEST_F(WorkerTest, StandingWorkerKeepsItsHeadingAndOffTheMeshIsNotAskedForATarget) {
    TestWorker& worker = MakeWorker({0, 0, 0});
    worker.GetTransform().SetForward({-1, 0, 0});
    StepSeconds(1);
    EXPECT_GT(worker.asked, 50); // once a frame
    EXPECT_NEAR(worker.GetTransform().Forward().x, -1.0f, 1e-4f);
    EXPECT_EQ(worker.Speed.Value(), 0.0f);

    TestWorker& lost = MakeWorker({100, 0, 100}); // far off the floor
    StepFrames(10);
    EXPECT_EQ(lost.asked, 0);
}

TEST_F(WorkerTest, InitPutsTheWorkerOnTheMeshTurnedAsAsked) {
    TestWorker& worker = MakeWorker({0, 0, 0});
    StepFrames(1);
    // A quarter turn about y swings the forward direction from +z to +x, hence the forward x of 1
    // below.
    worker.Init({5, 0, 5}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    StepFrames(1);
    EXPECT_LT(Ground(worker.GetTransform().Position(), {5, 0, 5}), 0.05f);
    EXPECT_NEAR(worker.GetTransform().Forward().x, 1.0f, 1e-4f);
}

TEST_F(WorkerTest, TheRunnerTicksEveryEnabledWorkerAndStopsWhenItGoes) {
    TestWorker& a = MakeWorker({0, 0, 0});
    TestWorker& b = MakeWorker({2, 0, 0});
    StepFrames(2);
    b.SetEnabled(false);
    const int asked = b.asked;
    StepFrames(5);
    EXPECT_EQ(b.asked, asked);
    // Both workers lived through the same two frames, so b's frozen count is also where a stood;
    // five more frames add five.
    EXPECT_EQ(a.asked, asked + 5);
    world().Destroy(*world().FindObject("Runner"));
    StepFrames(1);
    // Counted one frame after the destroy, so a last tick within that frame would not matter.
    const int after = a.asked;
    StepFrames(3);
    EXPECT_EQ(a.asked, after);
}

} // namespace
