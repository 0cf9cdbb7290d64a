/*
 * Checks a wash point's whole service cycle: a car is accepted or refused, items are taken from a
 * carrier, money is paid out, and the car goes back to the conveyor. The fixture builds the point
 * under a level node and shares one motionless conveyor, so a returned car can be found in its
 * list. Some tests end a service directly with FinishService, while others let a carrier in reach
 * supply the items. Time has to be stepped by hand, since the restart follows game time and item
 * use follows real time. The last test feeds quests with service events and with the point's free
 * or busy state.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "loot/ModelLootableStack.h"
#include "progression/ModelLevelNode.h"
#include "service_points/ModelServicePointUnstack.h"
#include "service_points/QuestServicePointDoneCount.h"
#include "service_points/QuestServicePointEmpty.h"
#include "stacking/StackComponent.h"
#include "stacking/UnstackPoint.h"
#include "tests/common/CarLine.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ObservableWatcher.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

class ServicePointTest : public engine::testing::TestWorld {
protected:
    ServicePointTest() {
        // Saved preferences are cleared before anything is built, so values stored by an earlier
        // test can't reach the services or nodes made here.
        engine::Prefs::Get().DeleteAll();
        CarLine::MakeServices(world());
        conveyor = &Make("Conveyor").AddComponent<ModelConveyor>();
        // Placed 40 units away from the origin, where the carriers stand.
        conveyor->GetTransform().SetPosition(glm::vec3(40, 0, 0));
        conveyor->moveSpeed = 0.0f; // cars pushed back stay put for the test to look at
    }

    // A wash point in a node of `level`, with a money pile unless told otherwise.
    ModelServicePointUnstack& Point(int level, bool pile = true, const char* id = "sp_wash",
                                    StackableId required = StackableId::Water) {
        engine::Object& node = Make(id);
        // The node stays inactive until its id, level, item kind, conveyor and pile are all set.
        // Activating it earlier could let components start with half-filled fields.
        node.SetActive(false);
        node.AddComponent<ModelLevelNode>().initialLevel = level;
        node.GetComponent<ModelLevelNode>()->id = id;
        auto& point = Make("Point", &node).AddComponent<ModelServicePointUnstack>();
        point.serviceType = ServiceType::Wash;
        point.required = required;
        // One level entry, with half a second per item. The timing test further down relies on
        // this 0.5.
        point.levels = {{0.5f}};
        point.Conveyor = conveyor;
        Make("Unstack", &node).AddComponent<UnstackPoint>().radius = 2.0f;
        if (pile) {
            engine::Object& p =
                world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/loot/MoneyPile"));
            // With `pile` false this field is left unset, which is the case the missing-pile test
            // needs.
            point.lootableStack = p.GetComponent<ModelLootableStack>();
        }
        node.SetActive(true);
        return point;
    }
    // A fresh car standing at the point (wheels, wash; or wheels, engine).
    ModelCar& Car(CarId id = CarId::CarRustyBlue) {
        // The spawner comes from the locator, so CarLine::MakeServices must have run first, as the
        // fixture's constructor ensures. Init is called by hand before the car is offered to a
        // point.
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(id);
        car.Init();
        return car;
    }
    // Follows the pile pointer without a check, so call it only for points made with a pile.
    int Pile(ModelServicePointUnstack& p) { return p.lootableStack->Amount.Value(); }

    ModelConveyor* conveyor = nullptr;
};

struct WaitCase {
    bool waitOnLevelZero;
};
class UnbuiltPoint : public ServicePointTest, public ::testing::WithParamInterface<WaitCase> {};

// At level 0 a point refuses every car, whatever it tells dirty cars about waiting.
TEST_P(UnbuiltPoint, RefusesEveryCarAndSaysWhetherToWait) {
    ModelServicePointUnstack& point = Point(0);
    point.waitOnLevelZero = GetParam().waitOnLevelZero;
    ModelCar& car = Car();
    EXPECT_FALSE(point.SetCar(car));
    EXPECT_TRUE(point.IsEmpty());
    EXPECT_FALSE(point.IsBuilded());
    EXPECT_FALSE(point.IsConveyorReady());
    EXPECT_EQ(point.GetWaitOnLevelZero(), GetParam().waitOnLevelZero);
    // Raising the level is the only change between the refusal and the acceptance of the same car,
    // so the earlier refusal must have left both car and point usable.
    point.Node()->NodeLevel().SetValue(1);
    EXPECT_TRUE(point.IsConveyorReady());
    EXPECT_TRUE(point.SetCar(car));
}
INSTANTIATE_TEST_SUITE_P(Wait, UnbuiltPoint, ::testing::Values(WaitCase{false}, WaitCase{true}),
                         [](const auto& info) {
                             // GoogleTest needs suffixes that are unique and made of letters,
                             // digits or underscores, so the flag is turned into a word.
                             return info.param.waitOnLevelZero ? "Waits" : "DoesNotWait";
                         });

TEST_F(ServicePointTest, TakesOnlyACarThatNeedsItAndOneAtATime) {
    ModelServicePointUnstack& point = Point(1);
    ModelCar& car = Car();
    ModelCar& other = Car();
    // This template needs wheels and engine work but no wash, so the point refuses it even while
    // empty.
    ModelCar& dry = Car(CarId::CarRustyOrange);
    SignalWatcher stopped;
    car.OnStop.Subscribe(stopped.Callback());
    EXPECT_FALSE(point.SetCar(dry));
    // Set before the car is taken, since SetCar itself opens the hood. No frame is stepped between
    // that call and the checks on the hood and the stop signal.
    point.openHood = true;
    EXPECT_TRUE(point.SetCar(car));
    EXPECT_EQ(stopped.Count(), 1);
    EXPECT_TRUE(car.HoodOpen.Value());
    EXPECT_TRUE(point.IsBusy.Value());
    EXPECT_FALSE(point.SetCar(other)) << "busy";
    EXPECT_EQ(point.Content.Get(), &car);
}

// A finished service pays serviceCost + the level's addition onto the pile and customerCost
// onto the car exactly once, frees the point at once and sends the car on one second later.
TEST_F(ServicePointTest, FinishingPaysOnceFreesAtOnceAndRestartsTheCarOneSecondLater) {
    ModelServicePointUnstack& point = Point(1);
    ModelCar& car = Car();
    ASSERT_TRUE(point.SetCar(car));
    SignalWatcher started;
    car.OnStart.Subscribe(started.Callback());
    const int cost = car.Cost;
    point.FinishService(20);
    // The repeated call finds no car and must change nothing. Paid twice, the car would have
    // gained 60 instead of 30 and the pile would hold 140 instead of 70.
    point.FinishService(20);
    EXPECT_TRUE(point.IsEmpty());
    EXPECT_EQ(point.Content.Get(), nullptr);
    EXPECT_FALSE(car.HoodOpen.Value());
    EXPECT_EQ(int(car.Cost), cost + 30);
    // 0.9 seconds falls just short of the one-second wait, and the further 0.2 makes 1.1, just
    // past it. Together they pin the restart between those two moments.
    StepSeconds(0.9);
    EXPECT_EQ(started.Count(), 0);
    EXPECT_TRUE(conveyor->Cars().empty());
    StepSeconds(0.2);
    EXPECT_EQ(started.Count(), 1);
    ASSERT_EQ(conveyor->Cars().size(), 1u);
    EXPECT_EQ(conveyor->Cars()[0].Get(), &car);
    // The extra time lets the money reach the pile before it is counted, and would also reveal a
    // second restart.
    StepSeconds(3.0);
    EXPECT_EQ(Pile(point), 70);
    EXPECT_EQ(started.Count(), 1);
}

// The wait is game time: a paused game holds the car.
TEST_F(ServicePointTest, RestartWaitsInGameTime) {
    ModelServicePointUnstack& point = Point(1);
    ModelCar& car = Car();
    ASSERT_TRUE(point.SetCar(car));
    point.FinishService(0);
    // Time stops only after the wait has begun, so three stepped seconds add nothing to it.
    // Afterwards a full second is still due, which 1.1 seconds covers.
    engine::Time::Get().SetTimeScale(0.0f);
    StepSeconds(3.0);
    EXPECT_TRUE(conveyor->Cars().empty());
    engine::Time::Get().SetTimeScale(1.0f);
    StepSeconds(1.1);
    EXPECT_EQ(conveyor->Cars().size(), 1u);
}

// The point goes (its level unloads) during the wait: the car still starts and goes on.
TEST_F(ServicePointTest, PointDestroyedDuringTheWaitStillSendsTheCarOn) {
    ModelServicePointUnstack& point = Point(1);
    ModelCar& car = Car();
    ASSERT_TRUE(point.SetCar(car));
    SignalWatcher started;
    car.OnStart.Subscribe(started.Callback());
    point.FinishService(0);
    // Destroying the node takes the point below it along. The restart therefore can't depend on
    // the point still being there when the second is over.
    world().Destroy(point.Node()->GetObject());
    StepSeconds(1.5);
    EXPECT_EQ(started.Count(), 1);
    EXPECT_EQ(conveyor->Cars().size(), 1u);
}

TEST_F(ServicePointTest, PointWithoutAPileIsReportedOnceAndStillServes) {
    ModelServicePointUnstack& point = Point(1, false);
    engine::testing::LogCapture log;
    // Two services run at the same point, yet the log holds one message: the report is made once
    // per point, not once per car. The car's need is still met without a pile.
    for (int i = 0; i < 2; ++i) {
        ModelCar& car = Car();
        ASSERT_TRUE(point.SetCar(car));
        point.FinishService(0);
        EXPECT_FALSE(car.NeedService(ServiceType::Wash));
    }
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"ModelServicePointUnstack on 'sp_wash/Point': lootableStack: not set; its "
                                 "services pay nothing"});
}

TEST_F(ServicePointTest, PointWithoutAKnownKindIsReportedAndTakesNothing) {
    // Capture starts before the point is made, so a report given during its setup is caught as
    // well.
    engine::testing::LogCapture log;
    // StackableId{} is the zero value of the type, which the point does not accept as an item
    // kind.
    ModelServicePointUnstack& point = Point(1, true, "sp_wash", StackableId{});
    StackComponent& carrier = CarLine::Carrier(world(), glm::vec3(0, 0, 0), 8);
    CarLine::Fill(carrier, StackableId::Water, 3);
    ASSERT_TRUE(point.SetCar(Car()));
    // Sixty frames are enough for an item at half a second each, so a carrier still holding three
    // shows that nothing was taken.
    StepFrames(60);
    EXPECT_EQ(carrier.Count(), 3);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"ModelServicePointUnstack on 'sp_wash/Point': required: not a known "
                                       "item kind; it takes no items"});
}

// With four needed and half a second per item, a carrier with six hands over exactly four, one
// at a time and at least half a second apart, then the service is done and it keeps two.
TEST_F(ServicePointTest, UnstackPointUsesItemsOneAtATimeUntilTheAmountIsMet) {
    ModelServicePointUnstack& point = Point(1);
    StackComponent& carrier = CarLine::Carrier(world(), glm::vec3(0, 0, 0), 8);
    CarLine::Fill(carrier, StackableId::Water, 6);
    StepFrames(30);
    EXPECT_EQ(carrier.Count(), 6) << "no car: the carrier keeps its items";
    ValueWatcher<int> amount;
    // Subscribing delivers the current value at once, which is the first 0 in the expected list.
    // The values 1 to 4 follow item by item, and the closing 0 is the reset when the service ends.
    point.Amount.Subscribe(amount.Callback());
    std::vector<double> taken;
    int last = carrier.Count();
    ModelCar& car = Car();
    ASSERT_TRUE(point.SetCar(car));
    // 240 frames make four seconds at 60 a second, ample for four items at half a second each. The
    // pause comes at frame 30, so most of the service runs with game time stopped.
    for (int frame = 0; frame < 60 * 4; ++frame) {
        // Real time, not game time: a paused game does not stop the items being used.
        if (frame == 30) engine::Time::Get().SetTimeScale(0.0f);
        StepFrames(1);
        if (carrier.Count() < last) taken.push_back(engine::Time::Get().UnscaledTime());
        last = carrier.Count();
    }
    engine::Time::Get().SetTimeScale(1.0f);
    ASSERT_EQ(taken.size(), 4u);
    // The small tolerance absorbs rounding in the summed frame times.
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_GE(taken[i] - taken[i - 1], 0.5 - 1e-6);
    EXPECT_EQ(carrier.Count(), 2);
    EXPECT_EQ(amount.Values(), (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_TRUE(point.IsEmpty());
    EXPECT_FALSE(car.NeedService(ServiceType::Wash));
    // The needs list must be empty after the service, or the carrier would go on handing over its
    // last two items.
    EXPECT_TRUE(point.Point()->Needs.empty());
}

// The point goes while an item is being used: nothing is left to run.
TEST_F(ServicePointTest, PointDestroyedWhileAnItemIsUsed) {
    ModelServicePointUnstack& point = Point(1);
    StackComponent& carrier = CarLine::Carrier(world(), glm::vec3(0, 0, 0), 8);
    CarLine::Fill(carrier, StackableId::Water, 2);
    ASSERT_TRUE(point.SetCar(Car()));
    // 25 frames are about 0.42 seconds, less than the half second an item takes. The first item
    // has left the carrier, 2 - 1 = 1, but its use is still running when the point is destroyed.
    StepFrames(25);
    ASSERT_EQ(carrier.Count(), 1);
    world().Destroy(point.Node()->GetObject());
    StepSeconds(2.0);
    EXPECT_EQ(carrier.Count(), 1);
}

TEST_F(ServicePointTest, QuestsCountServicesOfTheirPointAndWatchItBeingFree) {
    ModelServicePointUnstack& point = Point(1);
    ModelServicePointUnstack& otherPoint = Point(1, true, "sp_other");
    engine::Object& q = Make("Quests");
    auto& count = q.AddComponent<QuestServicePointDoneCount>();
    count.nodeContent = &point;
    count.TargetAmount = 2;
    // An event from another point must leave the count at 0. Only the two that follow name the
    // watched point and reach the target of 2.
    count.PushEvent(EventPointServiceDone(&otherPoint));
    EXPECT_EQ(count.Current(), 0);
    count.PushEvent(EventPointServiceDone(&point));
    count.PushEvent(EventPointServiceDone(&point));
    EXPECT_TRUE(count.Done());

    auto& free = q.AddComponent<QuestServicePointEmpty>();
    free.nodeContent = &point;
    auto& busy = q.AddComponent<QuestServicePointEmpty>();
    busy.nodeContent = &point;
    // With `revert` set the same condition is negated, so on one point exactly one of the two
    // quests is done, both before and after the car arrives.
    busy.revert = true;
    EXPECT_TRUE(free.Done());
    EXPECT_FALSE(busy.Done());
    ASSERT_TRUE(point.SetCar(Car()));
    EXPECT_FALSE(free.Done());
    EXPECT_TRUE(busy.Done());
}

} // namespace game::testing
