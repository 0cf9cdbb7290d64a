/*
 * Builds a repeatable load on the car road inside a caller's world and keeps it running frame by
 * frame. The constructor lays out conveyors, stations, carriers and parking spots but puts no car
 * down; cars first appear when `Step` runs its chores. Each frame, the chores restock carriers,
 * sell parked cars and refill the lines, then the world steps and moves everything on. The lists
 * in `lines` tie these together: the chores find their work only through the pointers recorded
 * there.
 */
#pragma once

#include <string>
#include <vector>

#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointFixed.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplinePath.h"
#include "progression/ModelLevelNode.h"
#include "service_points/ModelServicePointUnstack.h"
#include "stacking/StackComponent.h"
#include "stacking/UnstackPoint.h"
#include "tests/common/CarLine.h"

namespace game::testing {

// A busy garage for measuring the car road: `lines` conveyors, each past four unstack points
// (wash, paint, wash, paint) with a carrier at each that is kept in items, into two fixed spots
// whose cars drive off as soon as they are for sale; fresh cars are put on the lines as the
// others leave, so `carsPerLine` cars keep going round through their pools. The registries are
// the caller's to reset.
class CarYard {
public:
    // Non-owning pointers to components in the world. `points[i]` and `carriers[i]` stand at the
    // same place and must keep matching indices, because the chores read the item to supply from
    // the point.
    struct Line {
        ModelConveyor* conveyor = nullptr;
        std::vector<ModelServicePointUnstack*> points;
        std::vector<StackComponent*> carriers;
        std::vector<ModelParkingPointFixed*> spots;
        // A null entry is a free slot, so the list grows only when a new car finds none.
        std::vector<ModelCar*> cars;
    };
    std::vector<Line> lines;
    int released = 0;
    // Cars put on the lines so far.
    int spawned = 0;

    CarYard(engine::World& world, int lineCount, int carsPerLine) : _world(world), _carsPerLine(carsPerLine) {
        CarLine::MakeServices(world);
        for (int l = 0; l < lineCount; ++l) {
            Line line;
            const float z = 40.0f * float(l);
            engine::Object& c = world.CreateObject("Conveyor");
            // A quarter turn about y points the conveyor's local +z along world +x, the axis on
            // which cars are placed and spaced.
            c.GetTransform().SetPositionAndRotation(glm::vec3(40, 0, z),
                                                    glm::quat(glm::vec3(0, 1.5707964f, 0)));
            line.conveyor = &c.AddComponent<ModelConveyor>();
            line.conveyor->moveSpeed = 8.0f;
            for (int p = 0; p < 4; ++p) {
                const bool wash = p % 2 == 0;
                const glm::vec3 at(-10.0f + 12.0f * float(p), 0, z + 3);
                line.points.push_back(&Point(l * 4 + p, at, wash ? ServiceType::Wash : ServiceType::Paint,
                                             wash ? StackableId::Water : StackableId::Paint, *line.conveyor));
                line.carriers.push_back(&CarLine::Carrier(world, at, 4));
            }
            for (int s = 0; s < 2; ++s)
                line.spots.push_back(&Spot(l * 2 + s, glm::vec3(50.0f + 6.0f * float(s), 0, z + 8)));
            lines.push_back(line);
        }
    }

    // One frame's chores before the world steps: carriers topped up, sold cars driven off, and
    // cars put on where the start of a line is free.
    void Chores() {
        for (Line& line : lines) {
            for (size_t i = 0; i < line.carriers.size(); ++i) {
                StackComponent& carrier = *line.carriers[i];
                // Adds at most one item per carrier and frame, so stock builds up gradually.
                if (carrier.CalculateWeight() < 2) CarLine::Fill(carrier, line.points[i]->required, 1);
            }
            for (ModelParkingPointFixed* spot : line.spots)
                if (spot->CanPurchase) {
                    spot->Sell();
                    spot->Release();
                    ++released;
                }
            int inPlay = 0;
            // Smallest x among the cars in play. The huge start value lets an empty line pass the
            // gap test below.
            float last = 1e9f;
            for (ModelCar*& car : line.cars) {
                // An inactive object means the car has left the road, so its slot is freed before
                // counting.
                if (car && !car->GetObject().ActiveSelf()) car = nullptr;
                if (!car) continue;
                ++inPlay;
                last = std::min(last, car->GetTransform().Position().x);
            }
            // With `kStart` at -90 the rearmost car must be beyond x = -82: one at -85 blocks the
            // entry, one at -81 does not. At most one car joins a line per call.
            if (inPlay < _carsPerLine && last > kStart + 8.0f) {
                ModelCar& car = CarLine::PutOnLine(*line.conveyor, CarId::CarRustyPurple, kStart);
                ++spawned;
                bool placed = false;
                // `placed` limits the new car to the first free slot.
                for (ModelCar*& slot : line.cars)
                    if (!slot && !placed) {
                        slot = &car;
                        placed = true;
                    }
                if (!placed) line.cars.push_back(&car);
            }
        }
    }

    void Step(int frames) {
        for (int f = 0; f < frames; ++f) {
            Chores();
            _world.Step();
        }
    }

private:
    static constexpr float kStart = -90.0f;

    ModelServicePointUnstack& Point(int i, const glm::vec3& at, ServiceType type, StackableId item,
                                    ModelConveyor& conveyor) {
        const std::string id = "yard_point" + std::to_string(i);
        engine::Object& node = _world.CreateObject(id);
        // Kept inactive while the children are added and configured, so that they first become
        // active with their fields set.
        node.SetActive(false);
        node.GetTransform().SetPosition(at);
        ModelLevelNode& n = node.AddComponent<ModelLevelNode>();
        n.id = id;
        n.initialLevel = 1;
        auto& point = _world.CreateObject("Point", &node).AddComponent<ModelServicePointUnstack>();
        point.serviceType = type;
        point.required = item;
        point.requiredAmount = 2;
        point.levels = {{0.1f}};
        point.Conveyor = &conveyor;
        point.bubblePrefab = engine::AssetDatabase::Get()
                                 .LoadTemplate("templates/stations/ServiceBubble")
                                 .GetComponent<ServiceBubble>();
        _world.CreateObject("Unstack", &node).AddComponent<UnstackPoint>().radius = 2.0f;
        // The pile is not a child of the node, so it needs its own world position and is
        // unaffected by the node's activation.
        engine::Object& pile =
            _world.Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/loot/MoneyPile"));
        pile.GetTransform().SetPosition(at + glm::vec3(0, 0, 4));
        point.lootableStack = pile.GetComponent<ModelLootableStack>();
        node.SetActive(true);
        return point;
    }

    // Same inactive-then-activate order as `Point`; both paths must be assigned before the node is
    // switched on.
    ModelParkingPointFixed& Spot(int i, const glm::vec3& at) {
        const std::string id = "yard_spot" + std::to_string(i);
        engine::Object& node = _world.CreateObject(id);
        node.SetActive(false);
        node.GetTransform().SetPosition(at);
        ModelLevelNode& n = node.AddComponent<ModelLevelNode>();
        n.id = id;
        n.initialLevel = 1;
        auto& spot = _world.CreateObject("Spot", &node).AddComponent<ModelParkingPointFixed>();
        auto& enter = _world.CreateObject("Enter", &spot.GetObject()).AddComponent<engine::SplinePath>();
        // Points are relative to the spot and end at its origin, where the exit path begins. For
        // the first spot, at (50, 0, 8), the entry starts at (38, 0, 0), on the conveyor's own z.
        enter.SetLocalSpline(
            engine::Spline({{glm::vec3(-12, 0, -8)}, {glm::vec3(-4, 0, -4)}, {glm::vec3(0, 0, 0)}}));
        auto& exit = _world.CreateObject("Exit", &spot.GetObject()).AddComponent<engine::SplinePath>();
        exit.SetLocalSpline(
            engine::Spline({{glm::vec3(0, 0, 0)}, {glm::vec3(0, 0, 6)}, {glm::vec3(10, 0, 10)}}));
        spot.enterPath = &enter;
        spot.exitPath = &exit;
        node.SetActive(true);
        return spot;
    }

    // Held by reference, so the world must outlive the yard.
    engine::World& _world;
    int _carsPerLine;
};

} // namespace game::testing
