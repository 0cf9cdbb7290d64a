#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/IFixedCarParkingSystem.h"
#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointFixed.h"
#include "cars/ModelParkingPointUsed.h"
#include "cars/QuestParkingEmpty.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/spline/SplinePath.h"
#include "progression/ModelLevelNode.h"
#include "stacking/AgentConveyor.h"
#include "stacking/ConveyorAgentComponent.h"
#include "stacking/IServicePoint.h"
#include "stacking/ServiceAgentConveyorSystem.h"
#include "tests/common/CarLine.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

// A point that records every car offered to it and takes it when told to.
class RecordingPoint : public engine::Component, public IServicePoint {
public:
    ::game::ServiceType type = ::game::ServiceType::Wash;
    bool accept = true;
    std::vector<ModelCar*> offered;
    ModelCar* taken = nullptr;
    engine::Transform& Transform() override { return GetTransform(); }
    ::game::ServiceType ServiceType() override { return type; }
    bool IsEmpty() override { return !taken; }
    bool SetCar(ModelCar& car) override {
        offered.push_back(&car);
        if (!accept || taken) return false;
        taken = &car;
        return true;
    }
    bool GetWaitOnLevelZero() override { return false; }
    bool IsConveyorReady() override { return true; }
    bool IsBuilded() override { return true; }
    bool AllDetached() override { return false; }
    bool HasUsed() override { return false; }

protected:
    void OnEnable() override { Locator::Filter<IServicePoint>().Add(this); }
    void OnDisable() override { Locator::Filter<IServicePoint>().Remove(this); }
};

class RoadTest : public engine::testing::TestWorld {
protected:
    RoadTest() {
        engine::Prefs::Get().DeleteAll();
        CarLine::MakeServices(world());
        engine::Object& c = Make("Conveyor");
        c.GetTransform().SetPositionAndRotation(glm::vec3(100, 0, 0), glm::quat(glm::vec3(0, 1.5707964f, 0)));
        conveyor = &c.AddComponent<ModelConveyor>();
    }
    RecordingPoint& Point(float x, float z, ServiceType type = ServiceType::Wash) {
        engine::Object& o = Make("Point");
        o.GetTransform().SetPosition(glm::vec3(x, 0, z));
        RecordingPoint& p = o.AddComponent<RecordingPoint>();
        p.type = type;
        return p;
    }
    // A built (or not) fixed spot at `at` whose enter path is a straight `length` long.
    ModelParkingPointFixed& Spot(const glm::vec3& at, int level = 1, float length = 20.0f) {
        engine::Object& node = Make("Node");
        node.SetActive(false);
        node.AddComponent<ModelLevelNode>().initialLevel = level;
        engine::Object& o = Make("Spot", &node);
        o.GetTransform().SetPosition(at);
        auto& spot = o.AddComponent<ModelParkingPointFixed>();
        auto& enter = Make("Enter", &o).AddComponent<engine::SplinePath>();
        enter.SetLocalSpline(engine::Spline({{glm::vec3(-length, 0, 0)}, {glm::vec3(0, 0, 0)}}));
        auto& exit = Make("Exit", &o).AddComponent<engine::SplinePath>();
        exit.SetLocalSpline(engine::Spline({{glm::vec3(0, 0, 0)}, {glm::vec3(40, 0, 0)}}));
        spot.enterPath = &enter;
        spot.exitPath = &exit;
        node.SetActive(true);
        return spot;
    }
    ModelCar& Standing(float x) {
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(CarId::CarRustyPurple);
        car.Init();
        car.GetTransform().SetPositionAndRotation(glm::vec3(x, 0, 0), conveyor->GetTransform().Rotation());
        return car;
    }
    float X(const ModelCar& car) const { return car.GetTransform().Position().x; }

    ModelConveyor* conveyor = nullptr;
};

// The ray (1 up, along +x, queueStep long) meets the car ahead: the car waits, and rolls on once
// the way is clear.
TEST_F(RoadTest, CarWaitsWhileACarStandsWithinQueueStepAhead) {
    ModelCar& ahead = Standing(10.0f); // rear bumper at about 7.9
    ModelCar& car = CarLine::PutOnLine(*conveyor, CarId::CarRustyPurple, 4.0f);
    StepFrames(30);
    EXPECT_FLOAT_EQ(X(car), 4.0f);
    ahead.GetTransform().SetPosition(glm::vec3(60, 0, 0));
    StepFrames(30);
    EXPECT_NEAR(X(car), 4.0f + 5.0f * 0.5f, 0.2f) << "moveSpeed 5 for half a second";
}

// A car is offered only within the one unit past a point's x, only to points within
// conveyourDistance in z and only for services it needs; a point that refuses lets it roll on to
// the next one in line.
TEST_F(RoadTest, HandOverGoesToTheNearestPointInLineThatStillNeedsIt) {
    RecordingPoint& far = Point(10.0f, 8.5f);                       // too far off the line
    RecordingPoint& busy = Point(20.0f, 3.0f);                      // refuses
    RecordingPoint& other = Point(25.0f, -2.0f, ServiceType::Foam); // the car does not need foam
    RecordingPoint& free = Point(30.0f, 8.0f);                      // at the edge of the distance
    RecordingPoint& later = Point(40.0f, 0.0f);
    busy.accept = false;
    ModelCar& car = CarLine::PutOnLine(*conveyor, CarId::CarRustyPurple, 0.0f);
    StepSeconds(10.0);
    EXPECT_TRUE(far.offered.empty());
    EXPECT_TRUE(other.offered.empty());
    EXPECT_FALSE(busy.offered.empty());
    for (ModelCar* offered : busy.offered)
        EXPECT_EQ(offered, &car);
    EXPECT_EQ(free.taken, &car);
    EXPECT_TRUE(later.offered.empty()) << "taken by the nearer point";
    EXPECT_GE(X(car), 30.0f);
    EXPECT_LE(X(car), 31.0f);
    EXPECT_TRUE(conveyor->Cars().empty());
}

// A car exactly at the line's end still moves; only beyond it does it go to the first built,
// empty spot, and a spot being driven into counts as taken.
TEST_F(RoadTest, EndOfLineSendsTheCarToTheFirstBuiltEmptySpot) {
    ModelParkingPointFixed& unbuilt = Spot(glm::vec3(120, 0, 10), 0);
    ModelParkingPointFixed& spotA = Spot(glm::vec3(120, 0, 20));
    ModelParkingPointFixed& spotB = Spot(glm::vec3(120, 0, 30));
    ModelCar& first = Standing(100.0f);
    first.FinishService(ServiceType::Wash, 0);
    conveyor->Push(first);
    StepFrames(1);
    EXPECT_GT(X(first), 100.0f);
    EXPECT_EQ(conveyor->Cars().size(), 1u) << "exactly at the end it keeps moving";
    StepFrames(1);
    EXPECT_TRUE(conveyor->Cars().empty());
    ModelParkingPointFixed* taken = spotB.Content.Get() == &first ? &spotB : &spotA;
    EXPECT_EQ(taken->Content.Get(), &first);
    EXPECT_TRUE(unbuilt.IsEmpty());
    EXPECT_TRUE(first.IsRide.Value());

    ModelParkingPointFixed* empty = nullptr;
    ASSERT_TRUE(Locator::Resolve<IFixedCarParkingSystem>()->FindEmptySpot(empty));
    EXPECT_NE(empty, taken) << "a spot is taken from the start of the drive-in";
    EXPECT_NE(empty, &unbuilt);
}

// A 20-unit enter path at the default speed takes two seconds; the car is for sale only at the
// end. Selling takes the spot off the pending list; releasing empties it at once, and the car is
// removed at the end of the exit path.
TEST_F(RoadTest, SpotDrivesCarsInAndOut) {
    ModelParkingPointFixed& spot = Spot(glm::vec3(0, 0, 20));
    ModelCar& car = Standing(-20.0f);
    spot.Drop(car);
    StepSeconds(1.9);
    EXPECT_FALSE(spot.CanPurchase);
    EXPECT_TRUE(car.IsRide.Value());
    EXPECT_NEAR(car.GetTransform().Position().x, -1.0f, 1.0f);
    StepSeconds(0.2);
    EXPECT_TRUE(spot.CanPurchase);
    EXPECT_FALSE(car.IsRide.Value());
    EXPECT_EQ(car.GetTransform().Position(), spot.GetTransform().Position());

    IFixedCarParkingSystem& parking = *Locator::Resolve<IFixedCarParkingSystem>();
    ModelParkingPointFixed* found = nullptr;
    EXPECT_TRUE(parking.FindPendingSpot(found));
    EXPECT_EQ(found, &spot);
    spot.Sell();
    EXPECT_TRUE(car.Sold);
    EXPECT_FALSE(parking.FindPendingSpot(found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(spot.Content.Get(), &car) << "sold, still standing there";

    spot.Release();
    EXPECT_TRUE(spot.IsEmpty());
    EXPECT_TRUE(parking.FindEmptySpot(found));
    EXPECT_TRUE(car.IsRide.Value());
    StepSeconds(1.2);
    EXPECT_FALSE(car.GetObject().ActiveSelf()) << "back in its pool";
    EXPECT_FALSE(car.IsRide.Value());
}

// The spot goes (its level unloads) while a car drives in: the car stops where it is.
TEST_F(RoadTest, SpotDestroyedDuringTheDriveIn) {
    ModelParkingPointFixed& spot = Spot(glm::vec3(0, 0, 20));
    ModelCar& car = Standing(-20.0f);
    spot.Drop(car);
    StepSeconds(0.5);
    world().Destroy(spot.GetObject());
    StepFrames(1);
    const glm::vec3 at = car.GetTransform().Position();
    StepSeconds(3.0);
    EXPECT_EQ(car.GetTransform().Position(), at);
    EXPECT_TRUE(car.GetObject().ActiveSelf());
}

TEST_F(RoadTest, QuestParkingEmptyWatchesAUsedSpot) {
    auto& used = Make("Used").AddComponent<ModelParkingPointUsed>();
    auto& empty = Make("Q1").AddComponent<QuestParkingEmpty>();
    empty.parking = &used;
    auto& occupied = Make("Q2").AddComponent<QuestParkingEmpty>();
    occupied.parking = &used;
    occupied.invert = true;
    EXPECT_TRUE(empty.Done());
    EXPECT_FALSE(occupied.Done());
    used.Content = &Standing(0.0f);
    EXPECT_FALSE(empty.Done());
    EXPECT_TRUE(occupied.Done());
}

// Marked agents inside an agent conveyor's box are pushed by its direction every second; inside
// two, by both; outside, not at all.
TEST_F(RoadTest, AgentConveyorsPushTheMarkedAgentsInsideThem) {
    Make("Agents").AddComponent<ServiceAgentConveyorSystem>();
    auto zone = [&](glm::vec3 at, glm::vec3 direction) {
        engine::Object& o = Make("Walkway");
        o.GetTransform().SetPosition(at);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(glm::vec3(10, 2, 4));
        box.SetTrigger(true);
        o.AddComponent<AgentConveyor>().direction = direction;
    };
    zone(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0));
    zone(glm::vec3(0, 0, 1), glm::vec3(0, 0, 0.5f));
    auto agent = [&](glm::vec3 at) -> engine::Transform& {
        engine::Object& o = Make("Agent");
        o.GetTransform().SetPosition(at);
        o.AddComponent<ConveyorAgentComponent>();
        return o.GetTransform();
    };
    engine::Transform& both = agent(glm::vec3(-4, 0, 0.5f));
    engine::Transform& one = agent(glm::vec3(-4, 0, -1.5f));
    engine::Transform& outside = agent(glm::vec3(-4, 0, 6));
    StepSeconds(1.0);
    EXPECT_NEAR(both.Position().x, -3.0f, 0.05f);
    EXPECT_NEAR(both.Position().z, 1.0f, 0.05f);
    EXPECT_NEAR(one.Position().x, -3.0f, 0.05f);
    EXPECT_FLOAT_EQ(one.Position().z, -1.5f);
    EXPECT_EQ(outside.Position(), glm::vec3(-4, 0, 6));
}

} // namespace game::testing
