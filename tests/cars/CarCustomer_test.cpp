#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/ModelCar.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "foundation/PrefabPool.h"
#include "tests/cars/CustomerYard.h"
#include "tests/common/LogCapture.h"

namespace game::testing {

using CarCustomerTest = CustomerYard;

// The whole road of one owner, with the player handing the key over: every state in order, the
// price (100 + three services at 30) paid onto the cashier point's pile exactly once, and both
// the car and the customer back in their pools at the end.
TEST_F(CarCustomerTest, WalksEveryStateInOrderAndPaysTheCarsPriceOnce) {
    ModelCar& car = DropCar(*used);
    for (ServiceType s : {ServiceType::Wheels, ServiceType::Wash, ServiceType::Paint})
        car.FinishService(s, 30);
    ASSERT_EQ(int(car.Cost), 190);
    StepFrames(1);
    ModelCarCustomer* customer = CustomerOf(car);
    ASSERT_NE(customer, nullptr) << "a customer in the frame the car is set down";
    EXPECT_LT(glm::length(customer->GetTransform().Position() - car.customerPoint->GetTransform().Position()),
              0.1f)
        << "spawned at the car's customer point";

    std::vector<std::string> states;
    auto record = [&] {
        const std::string s = StateOf(customer);
        if (!s.empty() && (states.empty() || states.back() != s)) states.push_back(s);
    };
    ASSERT_TRUE(StepUntil(
        [&] {
            record();
            return StateOf(customer) == "SCarCustomerIdle";
        },
        20));
    Serviced(*used, *fixed);
    player->GetTransform().SetPosition(kDesk);
    bool keyShown = false;
    ASSERT_TRUE(StepUntil(
        [&] {
            record();
            keyShown = keyShown || cashier->keyBabble->ActiveSelf();
            return !ModelCarCustomer::Customers().Contains(customer);
        },
        40));
    EXPECT_EQ(states, (std::vector<std::string>{"SCarCustomerGoWaiting", "SCarCustomerIdle",
                                                "SCarCustomerGoCashier", "SCarCustomerCheers",
                                                "SCarCustomerGiveMoney", "SCarCustomerGoSpot"}));
    EXPECT_TRUE(keyShown);
    EXPECT_TRUE(car.Sold);
    EXPECT_FALSE(customer->GetObject().ActiveSelf()) << "back in its pool";
    StepSeconds(3.0);
    EXPECT_EQ(pile->Amount.Value(), 190);
    EXPECT_FALSE(car.GetObject().ActiveSelf()) << "driven off and back in its pool";
    EXPECT_TRUE(fixed->IsEmpty());
    EXPECT_FALSE(cashierPoint->IsBusy);
    EXPECT_FALSE(cashier->keyBabble->ActiveSelf());
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 0);
}

// The figure walks on the mesh: its walking speed shows while it goes and it stops where it
// stands at the waiting area; its look is one of the variants, made once.
TEST_F(CarCustomerTest, FigureWalksOnTheMeshWithItsSpeedShown) {
    DropCar(*used);
    StepFrames(1);
    ModelCarCustomer* customer = ModelCarCustomer::Customers().Items().front();
    ASSERT_TRUE(customer->Agent() && customer->Agent()->IsOnNavMesh());
    float fastest = 0.0f;
    ASSERT_TRUE(StepUntil(
        [&] {
            fastest = std::max(fastest, customer->Speed.Value());
            return StateOf(customer) == "SCarCustomerIdle";
        },
        20));
    EXPECT_GT(fastest, 0.8f);
    StepSeconds(1.0);
    EXPECT_LT(customer->Speed.Value(), 0.1f);
    EXPECT_LT(glm::length(customer->GetTransform().Position() - glm::vec3(-8, 0, 4)), 2.5f);
    EXPECT_EQ(customer->GetTransform().ChildCount(), 1u) << "one look";
}

struct KeyCase {
    const char* name;
    bool playerAtDesk;
    int cashierLevel;
    bool handedOver;
};

class CashierKey : public CustomerYard, public ::testing::WithParamInterface<KeyCase> {};

// The key comes from the player standing at the desk or from the hired cashier alone, over two
// seconds; with neither, the customer waits at the point, which stays busy.
TEST_P(CashierKey, ComesFromThePlayerOrTheHiredCashier) {
    const KeyCase c = GetParam();
    if (c.cashierLevel > 0) cashierNode->NodeLevel().SetValue(c.cashierLevel);
    if (c.playerAtDesk) player->GetTransform().SetPosition(kDesk + glm::vec3(1.5f, 0, 0));
    ModelCar& car = DropCar(*used);
    StepFrames(1);
    ModelCarCustomer* customer = CustomerOf(car);
    ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerIdle"; }, 20));
    Serviced(*used, *fixed);
    ASSERT_TRUE(StepUntil([&] { return bool(customer->waitForKeys); }, 20));
    EXPECT_TRUE(cashierPoint->IsBusy);
    const double arrived = clock().Now();
    StepUntil([&] { return StateOf(customer) == "SCarCustomerCheers"; }, 5);
    if (c.handedOver) {
        EXPECT_EQ(StateOf(customer), "SCarCustomerCheers");
        EXPECT_NEAR(clock().Now() - arrived, 2.0, 0.1);
        EXPECT_FALSE(cashierPoint->IsBusy);
        EXPECT_EQ(cashier->FillAmount(), 0.0f) << "the ring starts afresh for the next";
    } else {
        EXPECT_EQ(StateOf(customer), "SCarCustomerGoCashier");
        EXPECT_TRUE(customer->waitForKeys);
        EXPECT_TRUE(cashierPoint->IsBusy);
        EXPECT_TRUE(cashier->CanInteract.Value());
        EXPECT_EQ(cashier->FillAmount(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CashierKey,
                         ::testing::Values(KeyCase{"PlayerAtDesk", true, 0, true},
                                           KeyCase{"HiredCashier", false, 1, true},
                                           KeyCase{"Neither", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Walking away at half progress leaves the ring at half; coming back completes the second left.
TEST_F(CarCustomerTest, HandoverPausesWhileThePlayerIsAway) {
    player->GetTransform().SetPosition(kDesk);
    ModelCar& car = DropCar(*used);
    StepFrames(1);
    ModelCarCustomer* customer = CustomerOf(car);
    ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerIdle"; }, 20));
    Serviced(*used, *fixed);
    ASSERT_TRUE(StepUntil([&] { return cashier->FillAmount() >= 0.5f; }, 20));
    player->GetTransform().SetPosition(kFar);
    StepSeconds(3.0);
    EXPECT_NEAR(cashier->FillAmount(), 0.5f, 0.02f);
    EXPECT_EQ(StateOf(customer), "SCarCustomerGoCashier");
    player->GetTransform().SetPosition(kDesk);
    const double back = clock().Now();
    ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerCheers"; }, 5));
    EXPECT_NEAR(clock().Now() - back, 1.0, 0.1);
}

// Two cars set down in one frame get one customer each; a car keeps its one customer after the
// winch has taken it off its spot and even when it stands on a used spot again.
TEST_F(CarCustomerTest, EveryCarOnAUsedSpotGetsExactlyOneCustomer) {
    auto& second = Place("UsedSpot2", {6, 0, -10}).AddComponent<ModelParkingPointUsed>();
    ModelCar& a = DropCar(*used);
    ModelCar& b = DropCar(second);
    StepFrames(1);
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 2);
    EXPECT_NE(CustomerOf(a), nullptr);
    EXPECT_NE(CustomerOf(b), nullptr);
    used->Content = nullptr;
    StepFrames(10);
    second.Content = nullptr;
    used->Content = &b;
    StepFrames(10);
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 2);
}

// While the first customer stands at the cashier point waiting for its key, the second one does
// not claim its car, though it is for sale; once the key is handed over, it does.
TEST_F(CarCustomerTest, OnlyOneCustomerAtACashierPointAtATime) {
    auto& second = Place("UsedSpot2", {6, 0, -10}).AddComponent<ModelParkingPointUsed>();
    ModelParkingPointFixed& fixed2 = FixedSpot("test_fixed2", {6, 0, 10});
    ModelCar& a = DropCar(*used);
    ModelCar& b = DropCar(second);
    StepFrames(1);
    ModelCarCustomer* first = CustomerOf(a);
    ModelCarCustomer* other = CustomerOf(b);
    ASSERT_TRUE(StepUntil(
        [&] { return StateOf(first) == "SCarCustomerIdle" && StateOf(other) == "SCarCustomerIdle"; }, 20));
    Serviced(*used, *fixed);
    ASSERT_TRUE(StepUntil([&] { return bool(first->waitForKeys); }, 20));
    Serviced(second, fixed2);
    StepSeconds(3.0);
    EXPECT_TRUE(fixed2.CanPurchase) << "for sale, but not claimed";
    EXPECT_EQ(StateOf(other), "SCarCustomerIdle");
    player->GetTransform().SetPosition(kDesk);
    ASSERT_TRUE(StepUntil([&] { return StateOf(other) == "SCarCustomerGoCashier"; }, 10));
    EXPECT_TRUE(b.Sold);
}

// A wander point off the mesh cannot be reached: after five seconds of trying the customer
// pauses again for five to seven seconds.
TEST_F(CarCustomerTest, UnreachableWanderPointIsGivenUp) {
    waiting->waitingPlace->GetTransform().SetPosition({-8, 0, 4});
    auto* area = dynamic_cast<engine::BoxCollider*>(waiting->waitingPlace.Get());
    ASSERT_NE(area, nullptr);
    ModelCar& car = DropCar(*used);
    StepFrames(1);
    ModelCarCustomer* customer = CustomerOf(car);
    ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerIdle"; }, 20));
    // Wandering now leads 80 m off, far outside the mesh.
    area->SetCenter({80, 0, 0});
    auto* idle = dynamic_cast<SCarCustomerIdle*>(customer->State());
    ASSERT_TRUE(StepUntil([&] { return idle->Cooldown() < 0.0f; }, 8));
    ASSERT_TRUE(StepUntil([&] { return idle->Cooldown() < -4.9f; }, 6)) << "still trying";
    ASSERT_TRUE(StepUntil([&] { return idle->Cooldown() > 0.0f; }, 1));
    EXPECT_GE(idle->Cooldown(), 5.0f);
    EXPECT_LE(idle->Cooldown(), 7.0f);
}

// Without a waiting point nobody comes; the next frame after one appears, the customer does.
TEST_F(CarCustomerTest, NoWaitingPointNoCustomerUntilOneIsThere) {
    waiting->GetObject().SetActive(false);
    DropCar(*used);
    StepFrames(10);
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 0);
    waiting->GetObject().SetActive(true);
    StepFrames(1);
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 1);
}

// A car taken out of play under its customer (here straight back to its pool, while the customer
// walks, waits, or stands at the desk): the customer goes too and nothing is paid; the desk is
// free again.
TEST_F(CarCustomerTest, CustomerWhoseCarWasRemovedGoesWithoutPaying) {
    for (const char* when : {"SCarCustomerGoWaiting", "SCarCustomerIdle", "SCarCustomerGoCashier"}) {
        ModelCar& car = DropCar(*used);
        StepFrames(1);
        ModelCarCustomer* customer = CustomerOf(car);
        ASSERT_NE(customer, nullptr);
        if (std::string(when) == "SCarCustomerGoCashier") {
            ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerIdle"; }, 20));
            Serviced(*used, *fixed);
            ASSERT_TRUE(StepUntil([&] { return bool(customer->waitForKeys); }, 20)) << when;
        } else {
            ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == when; }, 20)) << when;
        }
        used->Content = nullptr;
        fixed->Release();
        StepFrames(1);
        if (car.GetObject().ActiveSelf()) car.Remove();
        StepFrames(2);
        EXPECT_FALSE(ModelCarCustomer::Customers().Contains(customer)) << when;
        EXPECT_FALSE(customer->GetObject().ActiveSelf()) << when;
        EXPECT_FALSE(cashierPoint->IsBusy) << when;
        StepSeconds(1.0);
    }
    EXPECT_EQ(pile->Amount.Value(), 0);
}

// The level goes with customers on every leg of their road (one waiting, one paying with notes
// in flight): all go back to the pool, the markers are forgotten, nothing lands afterwards, and
// a second unload finds nothing to do.
TEST_F(CarCustomerTest, LevelUnloadMidwayRemovesEveryCustomer) {
    auto& second = Place("UsedSpot2", {6, 0, -10}).AddComponent<ModelParkingPointUsed>();
    player->GetTransform().SetPosition(kDesk);
    ModelCar& a = DropCar(*used);
    DropCar(second);
    StepFrames(1);
    ModelCarCustomer* payer = CustomerOf(a);
    ASSERT_TRUE(StepUntil([&] { return StateOf(payer) == "SCarCustomerIdle"; }, 20));
    Serviced(*used, *fixed);
    ASSERT_TRUE(StepUntil([&] { return StateOf(payer) == "SCarCustomerGiveMoney"; }, 30));
    StepFrames(5);
    const size_t idle = PrefabPool<ModelCarCustomer>::Instance(*system->prefab).IdleCount();
    loader->unload.Invoke();
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 0);
    EXPECT_EQ(CarCustomerWaitingPoint::Filter().Count(), 0);
    EXPECT_EQ(CarCustomerCashierPoint::Filter().Count(), 0);
    EXPECT_EQ(PrefabPool<ModelCarCustomer>::Instance(*system->prefab).IdleCount(), idle + 2);
    StepSeconds(2.0);
    EXPECT_EQ(pile->Amount.Value(), 0) << "the payment never landed";
    loader->unload.Invoke();
    EXPECT_EQ(PrefabPool<ModelCarCustomer>::Instance(*system->prefab).IdleCount(), idle + 2);
}

// The system destroyed mid-road takes its frame pass and unload subscription with it.
TEST_F(CarCustomerTest, SystemDestroyedMidwayStopsTicking) {
    DropCar(*used);
    StepFrames(30);
    ASSERT_EQ(ModelCarCustomer::Customers().Count(), 1);
    ModelCarCustomer* customer = ModelCarCustomer::Customers().Items().front();
    const std::string before = StateOf(customer);
    world().Destroy(system->GetObject());
    StepSeconds(5.0);
    EXPECT_EQ(StateOf(customer), before) << "nobody ticks it any more";
    loader->unload.Invoke();
}

// A customer template without a pool-able prefab or a system without one says so and spawns none.
TEST_F(CarCustomerTest, SystemWithoutPrefabSaysSoAndSpawnsNone) {
    engine::testing::LogCapture log;
    engine::Object& o = Make("Broken");
    o.SetActive(false);
    o.AddComponent<CarCustomerSystem>();
    o.SetActive(true);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "CarCustomerSystem on 'Broken': prefab: not set"), 1);
    world().Destroy(system->GetObject());
    StepFrames(1);
    DropCar(*used);
    StepFrames(5);
    EXPECT_EQ(ModelCarCustomer::Customers().Count(), 0);
}

} // namespace game::testing
