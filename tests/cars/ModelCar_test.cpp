/*
 * Exercises cars taken from the spawner: fitting and removing parts, needs and price, random
 * draws, views, and the return to the pool. Part levels link much of this: picking a part detaches
 * it, which the engine shows as -1, a used or unknown item fits as 0, and fresh ones give 1 to 3.
 * The fixture clears preferences and makes the services before each test, and its Car helper
 * spawns a car and calls Init, which the pooling test relies on to restore a used one.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/ICarDatabase.h"
#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointFixed.h"
#include "cars/ServiceCarSpawner.h"
#include "cars/ServiceCarUnload.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/prefs/Prefs.h"
#include "engine/spline/SplinePath.h"
#include "foundation/PrefabPool.h"
#include "progression/ModelLevelNode.h"
#include "stacking/ILevelLoader.h"
#include "tests/common/CarLine.h"
#include "tests/common/FakeServices.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

using enum StackableId;

// One item and the grade expected from each of the three grade functions; in the table below at
// most one of them is above 0.
struct GradeCase {
    StackableId id;
    int wheel, engine, spoiler;
};

// Needs no world, because the grade functions are static and take only the item id.
class PartGrade : public ::testing::TestWithParam<GradeCase> {};

// Only a fresh kind of the part's own family gives a grade; everything else fits as 0.
TEST_P(PartGrade, ComesFromTheFittedItem) {
    const GradeCase c = GetParam();
    // Every id is put to all three functions, so a grade leaking into another family fails:
    // EngineFresh3 must give 0, 3, 0.
    EXPECT_EQ(ModelCar::WheelGrade(c.id), c.wheel);
    EXPECT_EQ(ModelCar::EngineGrade(c.id), c.engine);
    EXPECT_EQ(ModelCar::SpoilerGrade(c.id), c.spoiler);
}

// The bare 304 follows 303, which fits as spoiler grade 3 in a later test; it must give 0 and not
// a fourth grade.
INSTANTIATE_TEST_SUITE_P(Kinds, PartGrade,
                         ::testing::Values(GradeCase{WheelUsed, 0, 0, 0}, GradeCase{WheelFresh1, 1, 0, 0},
                                           GradeCase{WheelFresh2, 2, 0, 0}, GradeCase{WheelFresh3, 3, 0, 0},
                                           GradeCase{EngineUsed, 0, 0, 0}, GradeCase{EngineFresh1, 0, 1, 0},
                                           GradeCase{EngineFresh3, 0, 3, 0}, GradeCase{SpoilerUsed, 0, 0, 0},
                                           GradeCase{SpoilerFresh2, 0, 0, 2},
                                           GradeCase{SpoilerFresh3, 0, 0, 3},
                                           GradeCase{StackableId(304), 0, 0, 0},
                                           GradeCase{DiskFresh1, 0, 0, 0}, GradeCase{Paint, 0, 0, 0}));

// Lets a test raise the unload signal itself through the public channel; LoadLevel completes at
// once and loads nothing.
class UnloadingLoader : public AFakeService<ILevelLoader> {
public:
    ObservableChannel unload;
    ObservableChannel& OnUnload() override { return unload; }
    engine::Task<> LoadLevel(int) override { co_return; }
};

class CarTest : public engine::testing::TestWorld {
protected:
    CarTest() {
        engine::Prefs::Get().DeleteAll();
        CarLine::MakeServices(world());
    }
    // May return a recycled car: after Remove, the next call with the same id can give the same
    // object.
    ModelCar& Car(CarId id = CarId::CarRustyPurple) {
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(id);
        car.Init();
        return car;
    }
};

TEST_F(CarTest, WheelsComeOffInScanOrderAndGoOnWhereTheFirstGap) {
    ModelCar& car = Car();
    EXPECT_TRUE(car.HasUsed(ServiceType::Wheels));
    const std::vector<engine::Transform*> expected = {
        &car.wheelAnchorBL->GetTransform(), &car.wheelAnchorBR->GetTransform(),
        &car.wheelAnchorFL->GetTransform(), &car.wheelAnchorFR->GetTransform()};
    // GetPickPoint is no plain getter: each call detaches the wheel whose anchor it returns, so
    // four calls walk through back left, back right, front left and front right.
    for (engine::Transform* anchor : expected)
        EXPECT_EQ(car.GetPickPoint(ServiceType::Wheels), anchor);
    EXPECT_EQ(car.GetPickPoint(ServiceType::Wheels), nullptr) << "a fifth finds none";
    EXPECT_TRUE(car.AllWheelsDetached());
    EXPECT_EQ(car.GetNoWheelAnchor(), expected[0]);

    // Closes the first gap by hand, so the next SetWheel has to skip back left and fill back right
    // with grade 2.
    car.WheelLevelBL.SetValue(3);
    car.SetWheel(WheelFresh2);
    EXPECT_EQ(car.WheelLevelBR.Value(), 2);
    // These two fill the remaining front left and front right gaps with grade 1, which completes
    // the set.
    car.SetPart(ServiceType::Wheels, WheelFresh1);
    car.SetPart(ServiceType::Wheels, WheelFresh1);
    EXPECT_TRUE(car.Done(ServiceType::Wheels));
    // With no gap left the grade 3 wheel is ignored, so front right keeps its 1.
    car.SetWheel(WheelFresh3);
    EXPECT_EQ(car.WheelLevelFR.Value(), 1) << "every wheel fitted: nothing changes";
    EXPECT_EQ(car.GetDropPoint(ServiceType::Wheels), nullptr);
}

TEST_F(CarTest, EngineAndSpoilerTakeTheGradeOfWhatIsFitted) {
    ModelCar& car = Car();
    EXPECT_EQ(car.GetPickPoint(ServiceType::Engine), &car.engineAnchor->GetTransform());
    EXPECT_EQ(car.EngineLevel.Value(), -1);
    EXPECT_EQ(car.GetPickPoint(ServiceType::Engine), nullptr) << "detached once only";
    EXPECT_TRUE(car.AllDetached(ServiceType::Engine));
    car.SetEngine(EngineFresh2);
    EXPECT_TRUE(car.Done(ServiceType::Engine));
    // Unlike a wheel, an engine needs no gap: this replaces the fitted grade 2 and the level drops
    // to 0.
    car.SetEngine(EngineUsed);
    EXPECT_EQ(car.EngineLevel.Value(), 0);
    // The spoiler was never detached, yet the new one takes its place; the unknown 304 below then
    // brings the level from 3 back to 0.
    car.SetSpoiler(StackableId(303));
    EXPECT_EQ(car.SpoilerLevel.Value(), 3);
    car.SetSpoiler(StackableId(304));
    EXPECT_EQ(car.SpoilerLevel.Value(), 0);
    // None of these services fits a part, so every part query answers false or null, even for wash
    // and paint, which this car does need.
    for (ServiceType t : {ServiceType::Wash, ServiceType::Paint, ServiceType::Foam, ServiceType::RefillFuel,
                          ServiceType::RefillEnergy, ServiceType::Accumulator, ServiceType::Electrolyte}) {
        EXPECT_FALSE(car.Done(t));
        EXPECT_FALSE(car.HasUsed(t));
        EXPECT_FALSE(car.AllDetached(t));
        EXPECT_EQ(car.GetPickPoint(t), nullptr);
        EXPECT_EQ(car.GetDropPoint(t), nullptr);
    }
}

TEST_F(CarTest, FinishServiceRemovesTheNeedAndAddsToThePrice) {
    ModelCar& car = Car(CarId::CarRustyPurple); // wheels, wash, paint
    EXPECT_EQ(int(car.Cost), car.costBaseline);
    car.FinishService(ServiceType::Wheels, 30);
    EXPECT_FALSE(car.NeedService(ServiceType::Wheels));
    // Finishing the wheels must leave the old body; only the paint below brings the new one.
    EXPECT_FALSE(car.NewBody.Value());
    car.FinishService(ServiceType::Paint, 25);
    EXPECT_TRUE(car.NewBody.Value());
    // The payments add up on top of the baseline: 30 for the wheels and 25 for the paint make 55.
    EXPECT_EQ(int(car.Cost), car.costBaseline + 55);
    EXPECT_TRUE(car.NeedService(ServiceType::Wash));

    ModelCar& other = Car(CarId::CarRustyOrange); // wheels, engine: no wash
    other.FinishService(ServiceType::Wash, 0);
    EXPECT_TRUE(other.NewBody.Value()) << "a wash gives a new body even when not needed";
    EXPECT_EQ(int(other.Cost), other.costBaseline);

    // Back from its pool, the car needs its whole list again and its parts are used once more.
    car.GetPickPoint(ServiceType::Engine);
    // By now the engine is detached, two needs are gone and the price is raised, so the reset has
    // something to undo in each check below.
    car.Remove();
    ModelCar& again = Car(CarId::CarRustyPurple);
    // Proves that the pool handed back the same object; with a new car the checks below would say
    // nothing about resetting.
    EXPECT_EQ(&again, &car);
    EXPECT_EQ(int(again.Cost), again.costBaseline);
    EXPECT_TRUE(again.NeedService(ServiceType::Paint) && again.NeedService(ServiceType::Wheels));
    EXPECT_EQ(again.EngineLevel.Value(), 0);
    EXPECT_FALSE(again.NewBody.Value());
}

TEST_F(CarTest, RandomSpawnsNeverRepeatAnId) {
    // The concrete type is needed to set carVariants and read lastCarId.
    auto& spawner = static_cast<ServiceCarSpawner&>(*Locator::Resolve<ICarSpawner>());
    // With a single variant, a second draw would repeat it, so the spawner falls back to
    // FirstCarDirty. JeepBlue then differs from the last id again, and the two alternate.
    spawner.carVariants = {CarId::JeepBlue};
    std::vector<CarId> drawn;
    for (int i = 0; i < 4; ++i) {
        spawner.SpawnRandom();
        drawn.push_back(spawner.lastCarId);
    }
    EXPECT_EQ(drawn, (std::vector<CarId>{CarId::JeepBlue, CarId::FirstCarDirty, CarId::JeepBlue,
                                         CarId::FirstCarDirty}));
    // When the only variant is also the fallback, there is nothing else to draw and the id does
    // repeat.
    spawner.carVariants = {CarId::FirstCarDirty};
    for (int i = 0; i < 3; ++i) {
        spawner.SpawnRandom();
        EXPECT_EQ(spawner.lastCarId, CarId::FirstCarDirty);
    }
    // With three variants there is always another one to choose. The draw is random, so many
    // rounds are run to make a repeat likely to show.
    spawner.carVariants = {CarId::SuvBlue, CarId::SuvOrange, CarId::SuvPurple};
    for (int i = 0; i < 50; ++i) {
        const CarId before = spawner.lastCarId;
        ModelCar* car = spawner.SpawnRandom();
        ASSERT_NE(car, nullptr);
        EXPECT_NE(spawner.lastCarId, before);
    }
}

// Every id has its own template in the shipped database, made into cars with the anchors the
// services use.
TEST_F(CarTest, EveryIdHasATemplateWithItsAnchors) {
    // Collects template addresses: two ids sharing one template would leave fewer entries than
    // there are ids.
    std::set<ModelCar*> templates;
    // Walks the enum itself, so a newly added id is checked without a change here.
    for (const auto& [id, name] : engine::EnumEntries<CarId>()) {
        ModelCar* car = Locator::Resolve<ICarSpawner>()->Spawn(id);
        ASSERT_NE(car, nullptr) << name;
        templates.insert(&Locator::Resolve<ICarDatabase>()->GetPrefab(id));
        for (const engine::Ref<engine::Object>* anchor :
             {&car->ropeAnchor, &car->engineAnchor, &car->spoilerAnchor, &car->wheelAnchorFL,
              &car->wheelAnchorFR, &car->wheelAnchorBL, &car->wheelAnchorBR, &car->customerPoint,
              &car->bubblePoint})
            EXPECT_TRUE(anchor->IsAlive()) << name;
        EXPECT_FALSE(car->serviceList.empty()) << name;
    }
    EXPECT_EQ(templates.size(), engine::EnumEntries<CarId>().size());
}

// The views follow the car: a new body replaces the rusty one, the hood opens, and each part
// shows its grade (nothing once detached).
TEST_F(CarTest, ViewsFollowTheCar) {
    ModelCar& car = Car(CarId::SportcarGreen);
    // One frame is stepped before the first look. None follows the changes below, so the views
    // must update as soon as the car changes.
    StepFrames(1);
    // A path that does not exist counts as not shown, so a misspelt path would pass an
    // EXPECT_FALSE; an EXPECT_TRUE on a path also proves that it exists. A child under a hidden
    // parent is not shown either.
    auto shown = [&](const char* path) {
        engine::Transform* t = car.GetTransform().Find(path);
        return t && t->GetObject().ActiveInHierarchy();
    };
    EXPECT_TRUE(shown("BodyOld"));
    EXPECT_FALSE(shown("BodyNew"));
    EXPECT_TRUE(shown("HoodClosed"));
    EXPECT_FALSE(shown("HoodOpen"));
    EXPECT_TRUE(shown("WheelFL/Used"));
    EXPECT_TRUE(shown("Engine/Used"));
    car.FinishService(ServiceType::Paint, 0);
    car.SetHood(true);
    car.GetPickPoint(ServiceType::Wheels); // back left comes off
    // Set directly, because SetPart would put the wheel into the back left gap just opened.
    car.WheelLevelFL.SetValue(2);
    car.SetPart(ServiceType::Spoiler, StackableId::SpoilerFresh3);
    EXPECT_FALSE(shown("BodyOld"));
    EXPECT_TRUE(shown("BodyNew"));
    EXPECT_FALSE(shown("HoodClosed"));
    EXPECT_TRUE(shown("HoodOpen"));
    // A detached wheel must show none of its four views, not fall back to the used one.
    for (const char* grade : {"Used", "Fresh1", "Fresh2", "Fresh3"})
        EXPECT_FALSE(shown((std::string("WheelBL/") + grade).c_str())) << grade;
    EXPECT_TRUE(shown("WheelFL/Fresh2"));
    EXPECT_FALSE(shown("WheelFL/Used"));
    EXPECT_TRUE(shown("Spoiler/Fresh3"));
    // Back right was not touched, so changes to the other wheels must not reach it.
    EXPECT_TRUE(shown("WheelBR/Used"));
}

// A variant the database cannot make is reported once, naming the spawner; nothing is spawned
// and nothing breaks.
TEST_F(CarTest, VariantMissingFromTheDatabaseIsReportedAndSpawnsNothing) {
    engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplateText("templates/ShortDatabase", R"(
        {"name": "ShortDatabase", "components": [{"ServiceCarDatabase": {"Data": {
          "JeepBlue": {"Prefab": {"template": "templates/cars/JeepBlue"}}}}}]})");
    // Made after the fixture's services, this database has to be the one the spawner consults from
    // here on; it knows JeepBlue alone.
    world().Instantiate(tpl);
    auto& spawner = static_cast<ServiceCarSpawner&>(*Locator::Resolve<ICarSpawner>());
    spawner.carVariants = {CarId::SuvBlue};
    // Capture starts after the setup, so only messages from the spawns below are compared.
    engine::testing::LogCapture log;
    // The first draw tries SuvBlue and the second FirstCarDirty, so the last id is remembered even
    // when no car comes of it.
    EXPECT_EQ(spawner.SpawnRandom(), nullptr);
    EXPECT_EQ(spawner.SpawnRandom(), nullptr);
    // The failed draws must not keep the spawner from making a car the database does have.
    EXPECT_NE(spawner.Spawn(CarId::JeepBlue), nullptr);
    // Compares the whole list of errors, so an extra or repeated message fails as well.
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        (std::vector<std::string>{"ServiceCarSpawner on 'CarSpawner': carVariants: the car database has no "
                                  "entry for SuvBlue; no car is spawned",
                                  // Every second draw finds no other id and falls back to 0.
                                  "ServiceCarSpawner on 'CarSpawner': carVariants: the car database has no "
                                  "entry for FirstCarDirty; no car is spawned"}));
}

// Cars on a conveyor, in a fixed spot mid drive-in, and standing about all go back to their
// pools when the level unloads; nothing drives them afterwards.
TEST_F(CarTest, UnloadReturnsEveryCarToItsPool) {
    auto& loader = Make("Loader").AddComponent<UnloadingLoader>();
    // Brings in the service that clears the cars on unload; the loader is made first so that its
    // channel is there to listen to.
    world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/CarUnload"));
    ModelConveyor& line = Make("Conveyor").AddComponent<ModelConveyor>();
    // Keeps the conveyor away from the fixed spot's path, which runs from x = -20 to 0.
    line.GetTransform().SetPosition(glm::vec3(30, 0, 0));
    ModelCar& a = CarLine::PutOnLine(line, CarId::JeepBlue, 0.0f);
    ModelCar& b = CarLine::PutOnLine(line, CarId::JeepBlue, -8.0f);
    ModelCar& c = Car(CarId::SuvOrange);
    engine::Object& node = Make("Node");
    // Level 1 makes the spot a built one, so it can take the car.
    node.AddComponent<ModelLevelNode>().initialLevel = 1;
    engine::Object& spotObject = Make("Spot", &node);
    auto& spot = spotObject.AddComponent<ModelParkingPointFixed>();
    auto& path = Make("Path", &spotObject).AddComponent<engine::SplinePath>();
    // Twenty units long, so three frames after the drop the car is still on its way in.
    path.SetLocalSpline(engine::Spline({{glm::vec3(-20, 0, 0)}, {glm::vec3(0, 0, 0)}}));
    spot.enterPath = &path;
    StepFrames(2);
    spot.Drop(c);
    StepFrames(3);
    loader.unload.Invoke();
    EXPECT_EQ(ModelCar::Filter().Count(), 0);
    for (ModelCar* car : {&a, &b, &c})
        EXPECT_FALSE(car->GetObject().ActiveSelf());
    // The two JeepBlue cars share one pool, which therefore holds two idle cars; the SuvOrange has
    // a pool of its own. A car returned twice or not at all would change these counts.
    EXPECT_EQ(a.Pool->IdleCount(), 2u);
    EXPECT_EQ(c.Pool->IdleCount(), 1u);
    // The conveyor has to let go of its cars too, or it would go on moving pooled objects.
    EXPECT_TRUE(line.Cars().empty());
    // Taken after the unload and compared three seconds later: a drive still running would have
    // carried the car further along the path.
    const glm::vec3 parked = c.GetTransform().Position();
    StepSeconds(3.0);
    EXPECT_EQ(c.GetTransform().Position(), parked) << "a pooled car is not driven on";
    // The interrupted drive-in must not end with the spot offering a purchase for a car that is
    // gone.
    EXPECT_FALSE(spot.CanPurchase);
}

} // namespace game::testing
