#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/ITowTruckSpawner.h"
#include "cars/ModelTowTruck.h"
#include "cars/STowTruckStates.h"
#include "cars/ServiceTowTruckRunner.h"
#include "cars/ServiceTowTruckSpawner.h"
#include "cars/ServiceTowTruckUnloader.h"
#include "cars/TowTruckPaths.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "foundation/PrefabPool.h"
#include "stacking/IServicePoint.h"
#include "tests/cars/CustomerYard.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ObservableWatcher.h"

namespace game::testing {

// A service point as trucks see it: its type and whether a conveyor takes its cars on.
class FakeServicePoint : public engine::Component, public IServicePoint {
public:
    ::game::ServiceType type = ::game::ServiceType::Wash;
    bool ready = true;
    engine::Transform& Transform() override { return GetTransform(); }
    ::game::ServiceType ServiceType() override { return type; }
    bool IsEmpty() override { return true; }
    bool SetCar(ModelCar&) override { return false; }
    bool GetWaitOnLevelZero() override { return false; }
    bool IsConveyorReady() override { return ready; }
    bool IsBuilded() override { return ready; }
    bool AllDetached() override { return false; }
    bool HasUsed() override { return false; }

protected:
    void OnEnable() override { Locator::Filter<IServicePoint>().Add(this); }
    void OnDisable() override { Locator::Filter<IServicePoint>().Remove(this); }
};

// The customer yard with a route into it: in along x = -3 from z = -60 to the used spot's side
// (50 units), out along x = -3 on to z = 40.
class TowTruckTest : public CustomerYard {
protected:
    TowTruckPaths* route = nullptr;
    FakeServicePoint* point = nullptr;
    ServiceTowTruckRunner* runner = nullptr;
    engine::Object* playerBody = nullptr;

    TowTruckTest() {
        world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/TowTruckSpawner"));
        world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/TowTruckUnloader"));
        engine::Object& r = Make("Route");
        route = &r.AddComponent<TowTruckPaths>();
        route->splineEnter = &Path(r, "Enter", {-3, 0, -60}, {-3, 0, -10});
        route->splineExit = &Path(r, "Exit", {-3, 0, -10}, {-3, 0, 40});
        used->towTruckPaths = route;
        point = &Make("Point").AddComponent<FakeServicePoint>();
        engine::Object& body = Make("PlayerBody", &player->GetObject());
        body.SetLayer(engine::Layers::Player);
        auto& capsule = body.AddComponent<engine::CapsuleCollider>();
        capsule.SetTrigger(true);
        capsule.SetCenter({0, 0.9f, 0});
        playerBody = &body;
    }

    engine::SplinePath& Path(engine::Object& parent, const char* name, glm::vec3 from, glm::vec3 to) {
        auto& path = Make(name, &parent).AddComponent<engine::SplinePath>();
        path.SetLocalSpline(engine::Spline({{from}, {(from + to) * 0.5f}, {to}}));
        return path;
    }

    ServiceTowTruckRunner& Runner(int maxCount = 3, float timeout = 5.0f) {
        engine::Object& o = Make("Runner");
        o.SetActive(false);
        runner = &o.AddComponent<ServiceTowTruckRunner>();
        runner->maxCount = maxCount;
        runner->spawnTimeout = timeout;
        o.SetActive(true);
        return *runner;
    }

    // A truck sent along the route by hand, as the runner does.
    ModelTowTruck& Send() {
        ModelTowTruck& truck = *Locator::Resolve<ITowTruckSpawner>()->Spawn();
        truck.Init(*route);
        return truck;
    }

    // Ticks trucks without a runner's dispatching: a runner with nothing to dispatch.
    void DriveOnly() {
        if (!runner) Runner(0);
    }

    static std::string StateOf(const ModelTowTruck& truck) {
        return truck.State() ? truck.State()->Name() : "";
    }
    static float EnterProgress(const ModelTowTruck& truck) {
        auto* s = dynamic_cast<STowTruckEnter*>(truck.State());
        return s ? s->Progress() : -1.0f;
    }
};

struct DispatchCase {
    const char* name;
    bool spotEmpty, routeSet, pointReady;
    int maxCount;
    bool dispatched;
};

class TowTruckDispatch : public TowTruckTest, public ::testing::WithParamInterface<DispatchCase> {};

// A truck goes out only while a used spot is empty and names a route, fewer than maxCount are
// out, and some point is built with a conveyor; the countdown runs only while a spot is free.
TEST_P(TowTruckDispatch, FollowsTheRule) {
    const DispatchCase c = GetParam();
    if (!c.spotEmpty) DropCar(*used);
    if (!c.routeSet) used->towTruckPaths = nullptr;
    point->ready = c.pointReady;
    Runner(c.maxCount, 5.0f);
    StepFrames(2);
    EXPECT_EQ(ModelTowTruck::Filter().Count(), c.dispatched ? 1 : 0);
    if (!c.spotEmpty || !c.routeSet) {
        EXPECT_EQ(runner->Timer(), 0.0f) << "the countdown does not run";
    }
    if (c.dispatched) {
        // The next one waits a whole timeout.
        StepSeconds(4.8);
        EXPECT_EQ(ModelTowTruck::Filter().Count(), 1);
        StepSeconds(0.4);
        EXPECT_EQ(ModelTowTruck::Filter().Count(), c.maxCount > 1 ? 2 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TowTruckDispatch,
                         ::testing::Values(DispatchCase{"FreeSpotReadyPoint", true, true, true, 3, true},
                                           DispatchCase{"NoFreeSpot", false, true, true, 3, false},
                                           DispatchCase{"SpotWithoutRoute", true, false, true, 3, false},
                                           DispatchCase{"NoPointWithConveyor", true, true, false, 3, false},
                                           DispatchCase{"AtMaxCount", true, true, true, 0, false},
                                           DispatchCase{"OneAtATime", true, true, true, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no point ready nothing goes; once one is, the next attempt a full timeout after the last
// sends the truck.
TEST_F(TowTruckTest, AttemptWithoutAReadyPointWaitsAWholeTimeout) {
    point->ready = false;
    Runner(3, 5.0f);
    StepSeconds(1.0);
    point->ready = true;
    StepSeconds(3.8);
    EXPECT_EQ(ModelTowTruck::Filter().Count(), 0);
    StepSeconds(0.4);
    EXPECT_EQ(ModelTowTruck::Filter().Count(), 1);
}

// 50 units at speed 5 take ten seconds; then the car hops onto the spot (its OnDrop fired), and
// the truck drives out and goes back to its pool.
TEST_F(TowTruckTest, TruckBringsTheCarAndDropsItOnTheSpot) {
    DriveOnly();
    ModelTowTruck& truck = Send();
    ASSERT_EQ(truck.speed, 5.0f);
    ModelCar* car = truck.Content.Get();
    ASSERT_NE(car, nullptr);
    SignalWatcher drops;
    engine::Subscription dropped;
    car->OnDrop.Subscribe(drops.Callback(), dropped);
    StepSeconds(9.9);
    EXPECT_EQ(StateOf(truck), "STowTruckEnter");
    EXPECT_GT(EnterProgress(truck), 0.97f);
    EXPECT_LT(glm::length(car->GetTransform().Position() - truck.carAnchor->GetTransform().Position()), 1e-3f)
        << "rides the bed";
    StepSeconds(0.2);
    EXPECT_EQ(StateOf(truck), "STowTruckUnload");
    StepSeconds(0.4);
    EXPECT_EQ(used->Content.Get(), car);
    EXPECT_EQ(drops.Count(), 1);
    EXPECT_LT(glm::length(car->GetTransform().Position() - used->GetTransform().Position()), 1e-3f);
    EXPECT_EQ(StateOf(truck), "STowTruckExit");
    EXPECT_EQ(truck.Content.Get(), nullptr);
    StepSeconds(11.0);
    EXPECT_FALSE(truck.GetObject().ActiveSelf()) << "back in its pool";
    EXPECT_TRUE(car->GetObject().ActiveSelf()) << "the car stays";
}

struct BlockCase {
    const char* name;
    bool onExit;
    float side; // the player's offset to the truck's right
    bool stops;
};

class TowTruckBlock : public TowTruckTest, public ::testing::WithParamInterface<BlockCase> {};

// The player within six units in front stops the truck; a unit to the side stops it only on the
// exit path (the side rays); it drives on once the player is gone.
TEST_P(TowTruckBlock, StopsForThePlayerAhead) {
    const BlockCase c = GetParam();
    DriveOnly();
    ModelTowTruck& truck = Send();
    if (c.onExit) {
        ASSERT_TRUE(StepUntil([&] { return StateOf(truck) == "STowTruckExit"; }, 30));
    }
    StepFrames(2);
    const engine::Transform& t = truck.GetTransform();
    player->GetTransform().SetPosition(t.Position() + t.Forward() * 4.0f + t.Right() * c.side);
    const glm::vec3 before = t.Position();
    StepSeconds(1.0);
    const float moved = glm::length(t.Position() - before);
    if (c.stops)
        EXPECT_LT(moved, 1e-4f);
    else
        EXPECT_GT(moved, 3.0f);
    player->GetTransform().SetPosition(kFar);
    StepSeconds(1.0);
    EXPECT_GT(glm::length(t.Position() - before), 3.0f) << "drives on";
}

INSTANTIATE_TEST_SUITE_P(Cases, TowTruckBlock,
                         ::testing::Values(BlockCase{"EntryCentre", false, 0.0f, true},
                                           BlockCase{"EntrySide", false, 1.0f, false},
                                           BlockCase{"ExitCentre", true, 0.0f, true},
                                           BlockCase{"ExitRight", true, 1.0f, true},
                                           BlockCase{"ExitLeft", true, -1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A truck keeps its distance behind another that stands.
TEST_F(TowTruckTest, StopsBehindAnotherTruck) {
    DropCar(*used);
    DriveOnly();
    ModelTowTruck& first = Send();
    ASSERT_TRUE(StepUntil([&] { return EnterProgress(first) >= 1.0f; }, 20));
    ModelTowTruck& second = Send();
    StepSeconds(15.0);
    EXPECT_EQ(StateOf(second), "STowTruckEnter");
    const float gap = glm::length(first.GetTransform().Position() - second.GetTransform().Position());
    EXPECT_GT(gap, 5.0f);
    EXPECT_LT(gap, 16.0f);
}

// At the drop point with no empty spot, the truck waits there with the car on its bed, for as
// long as it takes; when the winch takes the other car away, it sets its own down.
TEST_F(TowTruckTest, WaitsAtTheDropPointUntilASpotEmpties) {
    ModelCar& standing = DropCar(*used);
    DriveOnly();
    ModelTowTruck& truck = Send();
    ModelCar* car = truck.Content.Get();
    StepSeconds(40.0);
    EXPECT_EQ(StateOf(truck), "STowTruckEnter");
    EXPECT_GE(EnterProgress(truck), 1.0f);
    EXPECT_EQ(truck.Content.Get(), car);
    EXPECT_EQ(used->Content.Get(), &standing) << "never set down onto another car";
    // Hooked: the spot is free on paper, but the car still stands there until it is dragged off.
    used->Content = nullptr;
    StepSeconds(2.0);
    EXPECT_EQ(StateOf(truck), "STowTruckEnter");
    EXPECT_EQ(truck.Content.Get(), car);
    standing.GetTransform().SetPosition({-8, 0, 2});
    ASSERT_TRUE(StepUntil([&] { return StateOf(truck) == "STowTruckExit"; }, 1));
    EXPECT_EQ(used->Content.Get(), car);
}

// Two trucks at the drop point and one spot free: one sets its car down, the other keeps its own.
// And a spot taken by someone else during a hop sends the car back onto the bed.
TEST_F(TowTruckTest, SpotTakenByAnotherIsNeverDroppedOnto) {
    ModelCar& blocker = DropCar(*used);
    DriveOnly();
    ModelTowTruck& first = Send();
    ASSERT_TRUE(StepUntil([&] { return EnterProgress(first) >= 1.0f; }, 20));
    ModelCar* carried = first.Content.Get();
    used->Content = nullptr;
    blocker.GetTransform().SetPosition({-8, 0, 2});
    StepFrames(2);
    ASSERT_EQ(StateOf(first), "STowTruckUnload");
    used->Content = &blocker; // the spot is taken in the middle of the hop
    blocker.GetTransform().SetPosition(used->GetTransform().Position());
    StepSeconds(0.5);
    EXPECT_EQ(used->Content.Get(), &blocker);
    EXPECT_EQ(first.Content.Get(), carried) << "back on the bed";
    EXPECT_EQ(StateOf(first), "STowTruckEnter");
    EXPECT_TRUE(carried->GetObject().ActiveSelf());

    // Two hops started in one frame never aim at the same spot.
    used->Content = nullptr;
    blocker.GetTransform().SetPosition({-8, 0, 2});
    ModelTowTruck& second = Send();
    EXPECT_TRUE(second.StartHop());
    EXPECT_FALSE(first.StartHop()) << "the only free spot is being hopped onto";
    auto& other = Place("UsedSpot2", {-6, 0, -10}).AddComponent<ModelParkingPointUsed>();
    EXPECT_TRUE(first.StartHop());
    EXPECT_EQ(first.HopTarget.Get(), &other);
    EXPECT_EQ(second.HopTarget.Get(), used);
    StepSeconds(0.5);
    EXPECT_NE(used->Content.Get(), nullptr);
    EXPECT_EQ(other.Content.Get(), carried);
}

// Where nobody paints, a car that needed paint comes with a new body and no paint need.
TEST_F(TowTruckTest, CarArrivesPaintedWhereNoPointPaints) {
    for (bool painter : {false, true}) {
        point->type = painter ? ServiceType::Paint : ServiceType::Wash;
        bool sawPaintNeed = false, sawNewBody = false;
        // Random cars: enough of them that one listing paint comes along.
        for (int i = 0; i < 48; ++i) {
            ModelTowTruck& truck = Send();
            ModelCar& car = *truck.Content;
            const bool listed = std::find(car.serviceList.begin(), car.serviceList.end(),
                                          ServiceType::Paint) != car.serviceList.end();
            if (listed) {
                EXPECT_EQ(car.NeedService(ServiceType::Paint), painter);
                sawPaintNeed = sawPaintNeed || car.NeedService(ServiceType::Paint);
                sawNewBody = sawNewBody || car.NewBody.Value();
                EXPECT_EQ(int(car.Cost), car.costBaseline) << "the price is unchanged";
            }
            truck.Remove();
        }
        EXPECT_TRUE(painter ? sawPaintNeed : sawNewBody);
    }
}

// The level goes with one truck on its entry path, one in the middle of its hop and one waiting:
// every truck and every car it carried is back in its pool exactly once (so none comes out twice).
TEST_F(TowTruckTest, LevelUnloadMidwayReturnsTrucksAndTheirCars) {
    world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/CarUnload"));
    ModelCar& blocker = DropCar(*used);
    DriveOnly();
    ModelTowTruck& waiting = Send();
    ASSERT_TRUE(StepUntil([&] { return EnterProgress(waiting) >= 1.0f; }, 20));
    used->Content = nullptr;
    blocker.Remove();
    StepFrames(3);
    ASSERT_EQ(StateOf(waiting), "STowTruckUnload");
    ModelTowTruck& driving = Send();
    StepFrames(10);
    std::vector<ModelCar*> cars = {waiting.HoppingCar(), driving.Content.Get()};
    ASSERT_NE(cars[0], nullptr);
    loader->unload.Invoke();
    StepFrames(2);
    EXPECT_EQ(ModelTowTruck::Filter().Count(), 0);
    EXPECT_EQ(ModelCar::Filter().Count(), 0);
    for (ModelCar* car : cars)
        EXPECT_FALSE(car->GetObject().ActiveSelf());
    EXPECT_EQ(used->Content.Get(), nullptr) << "the hop never landed";
    // Every pooled car comes out once: each new trip carries a car of its own.
    std::vector<ModelCar*> again;
    for (int i = 0; i < 8; ++i) {
        ModelCar* c = Send().Content.Get();
        for (ModelCar* seen : again)
            EXPECT_NE(seen, c) << "a car handed out twice";
        again.push_back(c);
    }
}

// A route without its exit path says so once, naming the field, and sends no truck.
TEST_F(TowTruckTest, RouteWithoutAPathSaysSoAndSendsNone) {
    engine::testing::LogCapture log;
    route->splineExit = nullptr;
    Runner(3, 0.5f);
    StepSeconds(3.0);
    EXPECT_EQ(ModelTowTruck::Filter().Count(), 0);
    EXPECT_EQ(ModelCar::Filter().Count(), 0) << "no car is taken for a trip that cannot be made";
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "splineExit: not set"), 1);
}

} // namespace game::testing

namespace game::testing {

// A spawner without its truck template says so once, naming the field, and hands out none.
TEST_F(TowTruckTest, SpawnerWithoutATemplateSaysSoAndHandsOutNone) {
    engine::testing::LogCapture log;
    engine::Object& o = Make("BrokenSpawner");
    o.SetActive(false);
    auto& spawner = o.AddComponent<ServiceTowTruckSpawner>();
    o.SetActive(true);
    EXPECT_EQ(spawner.Spawn(), nullptr);
    EXPECT_EQ(spawner.Spawn(), nullptr);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Error, "ServiceTowTruckSpawner on 'BrokenSpawner': prefab: not set"), 1);
}

} // namespace game::testing
