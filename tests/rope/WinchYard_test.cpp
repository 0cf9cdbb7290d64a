// The winch in a yard of its own (WinchYard.json beside this file): a winch on its node with its
// rope, the conveyor it feeds, a used spot in the yard, the node that hires the winch hand, and
// the player walked by joystick states as the joystick sends them.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cars/ICarSpawner.h"
#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointUsed.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/ModelPlayer.h"
#include "progression/ModelLevelNode.h"
#include "rope/ModelNodedRope.h"
#include "rope/ModelWinch.h"
#include "rope/ModelWorkerWinch.h"
#include "rope/RopeHolderComponent.h"
#include "service_points/ModelWorkerSpawner.h"
#include "tests/common/CarLine.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

namespace {

std::string ReadBeside(const char* name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class WinchYardTest : public engine::testing::TestWorld {
protected:
    engine::Scene* scene = nullptr;
    ModelWinch* winch = nullptr;
    ModelNodedRope* rope = nullptr;
    ModelConveyor* conveyor = nullptr;
    ModelParkingPointUsed* spot = nullptr;
    ModelLevelNode* crew = nullptr;
    ModelPlayer* player = nullptr;
    RopeHolderComponent* hand = nullptr;

    WinchYardTest() {
        engine::Prefs::Get().DeleteAll();
        LoopUtil::Install();
        CarLine::MakeServices(world());
        scene = &world().CreateScene("WinchYard", "Scenes/WinchYard", 3);
        engine::AssetDatabase::Get().LoadSceneText("WinchYard.json", ReadBeside("WinchYard.json"), *scene);
        winch = Find<ModelWinch>("WinchNode/Winch");
        rope = winch->Rope();
        conveyor = Find<ModelConveyor>("Conveyor");
        spot = Find<ModelParkingPointUsed>("YardSpot");
        crew = Find<ModelLevelNode>("CrewNode");
    }

    template <class T>
    T* Find(const std::string& path) {
        for (engine::Object* root : scene->RootObjects()) {
            const std::string name = root->Name();
            if (path == name) return root->GetComponent<T>();
            if (path.rfind(name + "/", 0) == 0) {
                engine::Transform* t = root->GetTransform().Find(path.substr(name.size() + 1));
                return t ? t->GetObject().GetComponent<T>() : nullptr;
            }
        }
        return nullptr;
    }

    // The player, from the shipped template, standing at `at`.
    void MakePlayer(const glm::vec3& at) {
        engine::Object& o =
            world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/Player"), at, glm::quat(1, 0, 0, 0));
        player = o.GetComponent<ModelPlayer>();
        hand = o.GetComponentInChildren<RopeHolderComponent>();
    }

    // A car set down on the yard spot, nose towards the garage, as a tow truck leaves it.
    ModelCar& ParkCar() {
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(CarId::CarRustyPurple);
        car.Init();
        car.GetTransform().SetPositionAndRotation(spot->GetTransform().Position(), glm::quat(1, 0, 0, 0));
        spot->Content = engine::Ref<ModelCar>(&car);
        return car;
    }

    // One frame of the stick pushed towards `to` (full tilt), as the joystick reports a drag.
    void Stick(const glm::vec3& to) {
        const glm::vec3 d = to - player->GetTransform().Position();
        const glm::vec2 v = glm::length(glm::vec2(d.x, d.z)) > 1e-3f ? glm::normalize(glm::vec2(d.x, d.z)) : glm::vec2(0);
        // Screen up is the world's forward (+z) for this unturned player.
        player->OnJoystick({v, JoystickEvent::Move});
        StepFrames(1);
    }
    void LetGo() {
        player->OnJoystick({glm::vec2(0), JoystickEvent::Release});
        StepFrames(1);
    }
    // Walks towards `to` until `done` or `seconds` pass; whether `done` came.
    template <class Done>
    bool WalkUntil(const glm::vec3& to, float seconds, Done done) {
        for (int f = 0; f < int(seconds * 60); ++f) {
            if (done()) return true;
            Stick(to);
        }
        return done();
    }
    template <class Done>
    bool WaitUntil(float seconds, Done done) {
        for (int f = 0; f < int(seconds * 60); ++f) {
            if (done()) return true;
            StepFrames(1);
        }
        return done();
    }
};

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
