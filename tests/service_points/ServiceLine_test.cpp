// The car road in a scene of its own (ServiceLine.json beside this file): a conveyor past an
// unbuilt wheels point and two built unstack points (wash, paint), each with a money pile, and a
// fixed parking spot at the end of the line.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointFixed.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "loot/ModelLootableStack.h"
#include "service_points/ModelServicePointUnstack.h"
#include "service_points/ServiceBubble.h"
#include "stacking/StackComponent.h"
#include "tests/common/CarLine.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

std::string ReadBeside(const char* name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServiceLineTest : public engine::testing::TestWorld {
protected:
    ModelConveyor* conveyor = nullptr;
    ModelServicePointUnstack* wheels = nullptr;
    ModelServicePointUnstack* wash = nullptr;
    ModelServicePointUnstack* paint = nullptr;
    ModelParkingPointFixed* spot = nullptr;
    ModelLootableStack* washPile = nullptr;
    ModelLootableStack* paintPile = nullptr;
    StackComponent* water = nullptr;
    StackComponent* paints = nullptr;
    engine::Scene* _scene = nullptr;

    ServiceLineTest() {
        engine::Prefs::Get().DeleteAll();
        CarLine::MakeServices(world());
        engine::Scene& scene = world().CreateScene("ServiceLine", "Scenes/ServiceLine", 3);
        engine::AssetDatabase::Get().LoadSceneText("ServiceLine.json", ReadBeside("ServiceLine.json"), scene);
        _scene = &scene;
        conveyor = Find<ModelConveyor>("Conveyor");
        wheels = Find<ModelServicePointUnstack>("WheelsNode/Point");
        wash = Find<ModelServicePointUnstack>("WashNode/Point");
        paint = Find<ModelServicePointUnstack>("PaintNode/Point");
        spot = Find<ModelParkingPointFixed>("ParkingNode/Spot");
        washPile = Find<ModelLootableStack>("WashPile");
        paintPile = Find<ModelLootableStack>("PaintPile");
        // Carriers wait at the two built points with what their services use.
        water = &CarLine::Carrier(world(), glm::vec3(0, 0, 3), 8);
        paints = &CarLine::Carrier(world(), glm::vec3(8, 0, 3), 8);
    }

    template <class T>
    T* Find(const std::string& path) {
        for (engine::Object* root : _scene->RootObjects()) {
            const std::string name = root->Name();
            if (path == name) return root->GetComponent<T>();
            if (path.rfind(name + "/", 0) == 0) {
                engine::Transform* t = root->GetTransform().Find(path.substr(name.size() + 1));
                return t ? t->GetObject().GetComponent<T>() : nullptr;
            }
        }
        return nullptr;
    }

    // Bubbles shown now.
    static int Bubbles() {
        auto* prefab = engine::AssetDatabase::Get()
                           .LoadTemplate("templates/stations/ServiceBubble")
                           .GetComponent<ServiceBubble>();
        engine::Object* holder = PrefabPool<ServiceBubble>::Instance(*prefab).Holder();
        int shown = 0;
        for (size_t i = 0; i < holder->GetTransform().ChildCount(); ++i)
            shown += holder->GetTransform().GetChild(i)->GetObject().ActiveSelf() ? 1 : 0;
        return shown;
    }

    // Whether two cars in play stand closer than a car's length along the line.
    static bool Overlapping() {
        const auto& cars = ModelCar::Filter().Items();
        for (size_t i = 0; i < cars.size(); ++i)
            for (size_t j = i + 1; j < cars.size(); ++j) {
                const glm::vec3 a = cars[i]->GetTransform().Position();
                const glm::vec3 b = cars[j]->GetTransform().Position();
                if (std::abs(a.z - b.z) < 1.0f && std::abs(a.x - b.x) < 3.9f) return true;
            }
        return false;
    }
};

// A car that needs wheels, a wash and paint rolls past the unbuilt wheels point, stops at the wash
// and the paint point, is served once the items come in, pays each pile once, grows its price by
// each point's customer cost, and drives into the fixed spot.
TEST_F(ServiceLineTest, CarIsServicedAtEachBuiltPointPaysAndParks) {
    CarLine::Fill(*water, StackableId::Water, 2);
    CarLine::Fill(*paints, StackableId::Paint, 2);
    ModelCar& car = CarLine::PutOnLine(*conveyor, CarId::CarRustyPurple, -14.0f);
    ASSERT_TRUE(car.NeedService(ServiceType::Wheels) && car.NeedService(ServiceType::Wash) &&
                car.NeedService(ServiceType::Paint));
    const int baseline = car.Cost;

    bool sawWash = false, sawPaint = false, hoodOpenAtWash = false;
    for (int frame = 0; frame < 60 * 20 && !spot->CanPurchase; ++frame) {
        StepFrames(1);
        EXPECT_FALSE(wheels->IsBusy.Value()) << "the unbuilt point takes no car";
        if (wash->Content.Get() == &car) {
            sawWash = true;
            hoodOpenAtWash = hoodOpenAtWash || car.HoodOpen.Value();
            EXPECT_EQ(Bubbles(), 1) << "a bubble over the car in service";
            EXPECT_NEAR(car.GetTransform().Position().x, 0.5f, 0.5f) << "stopped at the wash";
        }
        if (paint->Content.Get() == &car) sawPaint = true;
    }
    EXPECT_TRUE(sawWash);
    EXPECT_TRUE(sawPaint);
    EXPECT_TRUE(hoodOpenAtWash);
    ASSERT_TRUE(spot->CanPurchase) << "the car reached the fixed spot";
    EXPECT_EQ(spot->Content.Get(), &car);
    EXPECT_EQ(Bubbles(), 0);
    EXPECT_FALSE(car.IsRide.Value());
    EXPECT_FALSE(car.HoodOpen.Value());
    EXPECT_TRUE(car.NewBody.Value());
    EXPECT_TRUE(car.NeedService(ServiceType::Wheels));
    EXPECT_FALSE(car.NeedService(ServiceType::Wash));
    EXPECT_FALSE(car.NeedService(ServiceType::Paint));
    EXPECT_EQ(int(car.Cost), baseline + wash->customerCost + paint->customerCost);
    StepSeconds(2.0);
    EXPECT_EQ(washPile->Amount.Value(), wash->serviceCost);
    EXPECT_EQ(paintPile->Amount.Value(), paint->serviceCost);
    EXPECT_EQ(water->Count(), 0);
    EXPECT_EQ(paints->Count(), 0);
}

// Three cars on the line: each waits for the free room ahead of it, none overlaps another, each
// is served, and all three come through the one spot as each customer drives off.
TEST_F(ServiceLineTest, ThreeCarsQueueWithoutOverlapAndNoneIsLost) {
    CarLine::Fill(*water, StackableId::Water, 6);
    CarLine::Fill(*paints, StackableId::Paint, 6);
    std::vector<ModelCar*> cars;
    for (int i = 0; i < 3; ++i)
        cars.push_back(&CarLine::PutOnLine(*conveyor, CarId::CarRustyPurple, -14.0f - 7.5f * float(i)));
    int parked = 0;
    std::vector<ModelCar*> order;
    for (int frame = 0; frame < 60 * 60 && parked < 3; ++frame) {
        StepFrames(1);
        ASSERT_FALSE(Overlapping()) << "frame " << frame;
        // The customer takes the car away as soon as it is for sale.
        if (spot->CanPurchase) {
            order.push_back(spot->Content.Get());
            spot->Sell();
            spot->Release();
            ++parked;
        }
        for (ModelCar* car : cars)
            ASSERT_TRUE(car->GetObject().ActiveSelf() || std::count(order.begin(), order.end(), car) == 1)
                << "no car vanishes before it has driven off";
    }
    ASSERT_EQ(parked, 3);
    // First on, first through; each paid and grew its price on the way.
    EXPECT_EQ(order, cars);
    for (ModelCar* car : cars) {
        EXPECT_TRUE(car->Sold);
        EXPECT_EQ(int(car->Cost), car->costBaseline + wash->customerCost + paint->customerCost);
    }
    StepSeconds(3.0);
    EXPECT_EQ(washPile->Amount.Value(), 3 * wash->serviceCost);
    EXPECT_EQ(paintPile->Amount.Value(), 3 * paint->serviceCost);
    EXPECT_EQ(ModelCar::Filter().Count(), 0) << "every car drove out and went back to its pool";
}

// A line whose end has no free spot keeps its car there, says so once, and charges nothing twice.
TEST_F(ServiceLineTest, CarWaitsAtTheEndWithoutAFreeSpot) {
    CarLine::Fill(*water, StackableId::Water, 4);
    CarLine::Fill(*paints, StackableId::Paint, 4);
    ModelCar& first = CarLine::PutOnLine(*conveyor, CarId::CarRustyPurple, -14.0f);
    ModelCar& second = CarLine::PutOnLine(*conveyor, CarId::CarRustyPurple, -21.5f);
    engine::testing::LogCapture log;
    StepSeconds(30.0);
    EXPECT_EQ(spot->Content.Get(), &first);
    EXPECT_TRUE(second.GetObject().ActiveInHierarchy()) << "never vanishes";
    EXPECT_GT(second.GetTransform().Position().x, conveyor->GetTransform().Position().x);
    EXPECT_EQ(conveyor->Cars().size(), 1u);
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"ModelConveyor on 'Conveyor': end of line: no built, empty fixed parking "
                                 "spot; the car waits"});
    EXPECT_EQ(washPile->Amount.Value(), 2 * wash->serviceCost);
    EXPECT_EQ(int(second.Cost), second.costBaseline + wash->customerCost + paint->customerCost);
}

} // namespace game::testing
