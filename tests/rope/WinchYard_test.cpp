// The winch yard's whole runs: the player or the hired hand brings a parked car in on the rope.

#include <cmath>

#include <gtest/gtest.h>

#include "rope/ModelWorkerWinch.h"
#include "service_points/ModelWorker.h"
#include "service_points/ModelWorkerSpawner.h"
#include "tests/rope/WinchYardFixture.h"

namespace game::testing {

// The player takes the rope end at the winch, walks it to the parked car; the car is hooked,
// dragged in, turned onto the line and handed to the conveyor, and the rope retracts.
TEST_F(WinchYardTest, PlayerWalksTheRopeToTheCarWhichIsDraggedOntoTheConveyor) {
    MakePlayer({1.2f, 0, 1.0f});
    ModelCar& car = ParkCar();
    int stops = 0;
    struct Count {
        int* n;
        void On() { ++*n; }
    } count{&stops};
    car.OnStop.Subscribe(engine::Action::Bind<&Count::On>(&count));
    StepFrames(2);
    ASSERT_TRUE(rope->IsAttached()) << "picked up within reach of the stowed end";
    EXPECT_EQ(winch->Holder(), hand);
    EXPECT_TRUE(hand->Holds(*rope));

    ASSERT_TRUE(WalkUntil(spot->GetTransform().Position(), 10, [&] { return winch->Car() != nullptr; }));
    LetGo();
    EXPECT_EQ(winch->Car(), &car);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(spot->IsEmpty());
    EXPECT_FALSE(hand->Holds(*rope)) << "the car has the rope now";
    EXPECT_TRUE(rope->IsAttachedTo(car.ropeAnchor->GetTransform()));

    // Dragged towards the winch at the level's 4 units a second.
    const glm::vec3 before = car.GetTransform().Position();
    StepSeconds(1);
    EXPECT_NEAR(glm::length(car.GetTransform().Position() - before), 4.0f, 0.2f);

    ASSERT_TRUE(WaitUntil(5, [&] { return winch->Car() == nullptr; }));
    EXPECT_LE(std::abs(car.GetTransform().Position().z - conveyor->GetTransform().Position().z), 3.0f);
    StepSeconds(0.4);
    ASSERT_EQ(conveyor->Cars().size(), 1u);
    EXPECT_EQ(conveyor->Cars().front().Get(), &car);
    EXPECT_FALSE(rope->IsAttached());
    // Aligned with the line (its forward is the conveyor's), on its z.
    EXPECT_GT(glm::dot(car.GetTransform().Forward(), conveyor->GetTransform().Forward()), 0.999f);
    StepSeconds(0.5);
    EXPECT_FALSE(rope->Line()->Enabled()) << "stowed";
    car.OnStop.Unsubscribe(engine::Action::Bind<&Count::On>(&count));
}

// Leaving the hold area with the rope drops it back to the winch; it is picked up again there.
TEST_F(WinchYardTest, CarryingTheRopeOutOfTheHoldAreaDropsItBackToTheWinch) {
    MakePlayer({1.2f, 0, 1.0f});
    StepFrames(2);
    ASSERT_TRUE(rope->IsAttached());
    ASSERT_TRUE(WalkUntil({12, 0, -6}, 8, [&] { return !rope->IsAttached(); }));
    LetGo();
    EXPECT_GT(player->GetTransform().Position().x, 6.0f) << "out at the area's side";
    StepSeconds(0.5);
    EXPECT_FALSE(rope->Line()->Enabled());
    EXPECT_LT(glm::length(rope->Tail()->GetTransform().Position() - rope->GetTransform().Position()), 1e-3f);
    ASSERT_TRUE(WalkUntil({1.2f, 0, 1.0f}, 8, [&] { return rope->IsAttached(); }));
    EXPECT_TRUE(rope->IsAttachedTo(hand->Transform()));
}

// Built, the crew node hires the winch hand, who fetches the rope and brings in the car alone.
TEST_F(WinchYardTest, HiredWinchHandBringsTheCarInAlone) {
    StepFrames(2);
    EXPECT_EQ(ModelWorker::Filter().Count(), 0);
    crew->Upgrade();
    ASSERT_EQ(ModelWorker::Filter().Count(), 1);
    auto* worker = dynamic_cast<ModelWorkerWinch*>(ModelWorker::Filter().Items().front());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->UsedCarParkingSystem.Get(), spot);
    StepSeconds(4);
    // No car yet: the hand has fetched the rope and waits with it by the winch.
    ASSERT_NE(worker->Holder(), nullptr);
    EXPECT_TRUE(worker->Holder()->Holds(*rope));
    EXPECT_TRUE(rope->IsAttachedTo(worker->Holder()->Transform()));
    EXPECT_LT(glm::length(glm::vec2(worker->GetTransform().Position().x - winch->Transform().Position().x,
                                    worker->GetTransform().Position().z - winch->Transform().Position().z)),
              2.5f);
    ModelCar& car = ParkCar();
    ASSERT_TRUE(WaitUntil(15, [&] { return winch->Car() == &car; }));
    EXPECT_TRUE(worker->Holder() && !worker->Holder()->Holds(*rope));
    ASSERT_TRUE(WaitUntil(10, [&] { return conveyor->Cars().size() == 1; }));
    StepSeconds(0.5);
    EXPECT_FALSE(rope->IsAttached());
}

// The level goes while a car is being dragged: the winch, its rope and the hand go with it, and
// the car left behind in play holds nothing of them.
TEST_F(WinchYardTest, UnloadingTheLevelMidDragLeavesNoRopeAttached) {
    MakePlayer({1.2f, 0, 1.0f});
    ModelCar& car = ParkCar();
    StepFrames(2);
    ASSERT_TRUE(WalkUntil(spot->GetTransform().Position(), 10, [&] { return winch->Car() != nullptr; }));
    LetGo();
    StepSeconds(0.5);
    engine::Ref<ModelNodedRope> ropeRef(rope);
    engine::Ref<engine::Rigidbody> tail(rope->Tail());
    world().UnloadScene(*scene);
    StepFrames(2);
    EXPECT_FALSE(ropeRef.IsAlive());
    EXPECT_FALSE(tail.IsAlive()) << "the rope's links went with it";
    EXPECT_EQ(Locator::Resolve<ModelWinch>(), nullptr);
    EXPECT_FALSE(hand->IsAttached());
    // The car (a pooled object that outlives the level) goes on as normal.
    car.Remove();
    StepFrames(2);
}

// A car taken away (back to its pool) while being dragged: the winch lets go and the rope
// retracts; the winch is free for the next car.
TEST_F(WinchYardTest, CarRemovedWhileBeingDraggedFreesTheWinchAndRetractsTheRope) {
    MakePlayer({1.2f, 0, 1.0f});
    ModelCar& car = ParkCar();
    StepFrames(2);
    ASSERT_TRUE(WalkUntil(spot->GetTransform().Position(), 10, [&] { return winch->Car() != nullptr; }));
    LetGo();
    StepSeconds(0.5);
    car.Remove();
    StepFrames(2);
    EXPECT_EQ(winch->Car(), nullptr);
    EXPECT_FALSE(rope->IsAttached());
    StepSeconds(0.5);
    EXPECT_FALSE(rope->Line()->Enabled());
}

} // namespace game::testing
