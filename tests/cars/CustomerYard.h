/*
 * Builds a small running world in the fixture's constructor and leaves borrowed pointers to its
 * pieces for the tests. Services and the navigation floor come first, then the yard's points, and
 * the customer system last, once the prefab and lootable it works with are set. Cars enter through
 * DropCar, which fills a used spot's Content directly, and Serviced then hands the same car to a
 * fixed spot. Tests advance time in frames and look up the resulting customer and its state with
 * the static helpers.
 */
#pragma once

// A yard for customers and tow trucks, built in code on a flat navigation mesh: a used spot in
// the yard, a waiting area, a cashier point with its money pile, a cashier on a node of its own,
// a built fixed spot with short paths, and the player (a fake) standing far off.
//
//   z
//   ^   waiting (-8, 0, 4)       cashier point (8, 0, 4), desk (10, 0, 4)
//   |   used spot (0, 0, -10)    fixed spot (0, 0, 10)
//   +--> x

#include <string>
#include <vector>

#include "cars/CarCustomerCashierPoint.h"
#include "cars/CarCustomerSystem.h"
#include "cars/CarCustomerWaitingPoint.h"
#include "cars/ICarSpawner.h"
#include "cars/ModelCar.h"
#include "cars/ModelCarCustomer.h"
#include "cars/ModelCashier.h"
#include "cars/ModelParkingPointFixed.h"
#include "cars/ModelParkingPointUsed.h"
#include "cars/SCarCustomerStates.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/spline/SplinePath.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "loot/LootableDefinition.h"
#include "loot/ModelLootableStack.h"
#include "progression/ModelLevelNode.h"
#include "tests/common/CarLine.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

class CustomerYard : public engine::testing::TestWorld {
protected:
    FakeLevelLoader* loader = nullptr;
    FakePlayer* player = nullptr;
    CarCustomerSystem* system = nullptr;
    ModelParkingPointUsed* used = nullptr;
    CarCustomerWaitingPoint* waiting = nullptr;
    CarCustomerCashierPoint* cashierPoint = nullptr;
    ModelLootableStack* pile = nullptr;
    ModelCashier* cashier = nullptr;
    ModelLevelNode* cashierNode = nullptr;
    ModelParkingPointFixed* fixed = nullptr;

    // The waiting area is the nearest of the yard's points to this position, about 27 units away,
    // so the player is near none of them until a test moves it.
    static constexpr glm::vec3 kFar{-25.0f, 0.0f, 25.0f};
    static constexpr glm::vec3 kDesk{10.0f, 0.0f, 4.0f};

    CustomerYard() {
        // Clears stored preferences before anything is made, so nothing built below can read
        // values left by an earlier test.
        engine::Prefs::Get().DeleteAll();
        LoopUtil::Install();
        loader = &Make("Loader").AddComponent<FakeLevelLoader>();
        CarLine::MakeServices(world());
        world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/LootAnimations"));
        Make("Floor").AddComponent<engine::NavWalkable>().size = {60, 0, 60};
        Make("Nav").AddComponent<engine::NavSurface>();
        engine::Object& p = Make("Player");
        p.GetTransform().SetPosition(kFar);
        player = &p.AddComponent<FakePlayer>();

        used = &Place("UsedSpot", {0, 0, -10}).AddComponent<ModelParkingPointUsed>();
        engine::Object& w = Place("Waiting", {-8, 0, 4});
        auto& area = w.AddComponent<engine::BoxCollider>();
        area.SetSize({4, 1, 4});
        area.SetTrigger(true);
        waiting = &w.AddComponent<CarCustomerWaitingPoint>();
        waiting->waitingPlace = &area;
        engine::Object& pileObject =
            world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/loot/MoneyPile"));
        // Three units beyond the cashier point along z, so the pile and the point do not share a
        // position.
        pileObject.GetTransform().SetPosition({8, 0, 7});
        pile = pileObject.GetComponent<ModelLootableStack>();
        cashierPoint = &Place("CashierPoint", {8, 0, 4}).AddComponent<CarCustomerCashierPoint>();
        cashierPoint->Stack = pile;
        // Starts at level 0, whereas FixedSpot starts its node at level 1.
        cashier = &Node("Cashier", "test_cashier", 0, kDesk).AddComponent<ModelCashier>();
        // Node() returned the child object that carries the cashier, so the level node above it is
        // read back through the cashier.
        cashierNode = cashier->Node();
        engine::Object& bubble = Make("KeyBubble", &cashier->GetObject());
        bubble.SetActive(false);
        cashier->keyBabble = &bubble;
        fixed = &FixedSpot("test_fixed", {0, 0, 10});

        engine::Object& s = Make("Customers");
        // Inactive until prefab and lootable are assigned, so the system is first enabled with
        // both in place.
        s.SetActive(false);
        system = &s.AddComponent<CarCustomerSystem>();
        system->prefab = engine::AssetDatabase::Get()
                             .LoadTemplate("templates/customers/CarCustomer")
                             .GetComponent<ModelCarCustomer>();
        system->lootable = engine::Resources::Load<LootableDefinition>("Definitions/Money");
        s.SetActive(true);
        // These frames run before a derived fixture's constructor body, so objects added there
        // join a yard that is already running.
        StepFrames(3);
    }

    engine::Object& Place(const char* name, const glm::vec3& at) {
        engine::Object& o = Make(name);
        o.GetTransform().SetPosition(at);
        return o;
    }

    // An object under a node of its own at `level`.
    engine::Object& Node(const char* name, const std::string& id, int level, const glm::vec3& at) {
        engine::Object& node = Make((std::string(name) + "Node").c_str());
        // The node stays inactive while its id and level are set and its child is made; activating
        // it earlier would start it with default values.
        node.SetActive(false);
        node.GetTransform().SetPosition(at);
        ModelLevelNode& n = node.AddComponent<ModelLevelNode>();
        n.id = id;
        n.initialLevel = level;
        engine::Object& o = Make(name, &node);
        node.SetActive(true);
        return o;
    }

    ModelParkingPointFixed& FixedSpot(const std::string& id, const glm::vec3& at) {
        engine::Object& o = Node("Fixed", id, 1, at);
        // Only the child is switched off here; its node stays active. The spot is enabled again
        // once both paths are set.
        o.SetActive(false);
        auto& spot = o.AddComponent<ModelParkingPointFixed>();
        auto& enter = Make("Enter", &o).AddComponent<engine::SplinePath>();
        // Points are local to the spot: at (0, 0, 10) the way in runs six units, from (-6, 0, 10)
        // to (0, 0, 10).
        enter.SetLocalSpline(
            engine::Spline({{glm::vec3(-6, 0, 0)}, {glm::vec3(-3, 0, 0)}, {glm::vec3(0, 0, 0)}}));
        auto& exit = Make("Exit", &o).AddComponent<engine::SplinePath>();
        // Starts where the entry path ends and runs twelve units along z, to (0, 0, 22) for a spot
        // at (0, 0, 10).
        exit.SetLocalSpline(
            engine::Spline({{glm::vec3(0, 0, 0)}, {glm::vec3(0, 0, 6)}, {glm::vec3(0, 0, 12)}}));
        spot.enterPath = &enter;
        spot.exitPath = &exit;
        o.SetActive(true);
        return spot;
    }

    // A fresh car set down on `spot`, as a tow truck leaves it.
    ModelCar& DropCar(ModelParkingPointUsed& spot, CarId id = CarId::CarRustyPurple) {
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(id);
        car.Init();
        car.GetTransform().SetPositionAndRotation(spot.GetTransform().Position(),
                                                  spot.GetTransform().Rotation());
        // Overwrites Content without a check, so the caller must pass an empty spot.
        spot.Content = &car;
        return car;
    }

    // The winch takes the car off its used spot and the line brings it, serviced, to `to`.
    static void Serviced(ModelParkingPointUsed& from, ModelParkingPointFixed& to) {
        ModelCar& car = *from.Content.Get();
        // Cleared before the drop so that the car never belongs to two spots at once. The car
        // itself is not moved here.
        from.Content = nullptr;
        to.Drop(car);
    }

    // Scans the registered customers and returns the first whose Content is this car, or null when
    // no customer has it.
    static ModelCarCustomer* CustomerOf(const ModelCar& car) {
        for (ModelCarCustomer* c : ModelCarCustomer::Customers().Items())
            if (c->Content.Get() == &car) return c;
        return nullptr;
    }

    // Accepts null and gives an empty string for it, so the result of CustomerOf can be passed
    // straight in.
    static std::string StateOf(const ModelCarCustomer* c) {
        return c && c->State() ? c->State()->Name() : "";
    }

    // Steps until `done` or `seconds` have passed; whether `done` came true.
    template <class F>
    bool StepUntil(F&& done, double seconds) {
        // Counts 60 frames to a second and drops any fraction: 0.5 gives 30 frames. The condition
        // is tested before each step, so one that already holds costs no frame.
        for (int f = 0; f < int(seconds * 60.0); ++f) {
            if (done()) return true;
            StepFrames(1);
        }
        // Judges the state after the last frame, which the loop steps but does not test.
        return done();
    }
};

} // namespace game::testing
