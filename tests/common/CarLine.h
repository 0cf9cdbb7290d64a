#pragma once

// The car road's world for tests and benchmarks: the shipped item and car services, carriers
// holding items, and cars put on a conveyor as the winch does.

#include <string>
#include <string_view>

#include "cars/ICarSpawner.h"
#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "foundation/Locator.h"
#include "stacking/IStackableSpawner.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"

namespace game::testing {

struct CarLine {
    // The global services the road needs, made from their shipped templates.
    static void MakeServices(engine::World& world) {
        for (std::string_view name : {"StackableDatabase", "StackableSpawner", "StackSystemRunner",
                                      "CarDatabase", "CarSpawner", "FixedCarParkingSystem"})
            world.Instantiate(
                engine::AssetDatabase::Get().LoadTemplate("templates/services/" + std::string(name)));
    }

    // A carrier standing at `at` with room for `capacity`.
    static StackComponent& Carrier(engine::World& world, const glm::vec3& at, int capacity) {
        engine::Object& o = world.CreateObject("Carrier");
        o.GetTransform().SetPosition(at);
        StackComponent& stack = o.AddComponent<StackComponent>();
        stack.capacity = capacity;
        return stack;
    }

    // Starts `n` items of `id` flying into the stack (they land a few frames later).
    static void Fill(StackComponent& stack, StackableId id, int n) {
        for (int i = 0; i < n; ++i) {
            Stackable& item = Locator::Resolve<IStackableSpawner>()->Spawn(id);
            item.Init(stack.GetTransform().Position());
            if (!stack.Pick(item)) item.Remove();
        }
    }

    // A fresh car of `id` set on the line at `x`, turned like the conveyor, as the winch leaves it.
    static ModelCar& PutOnLine(ModelConveyor& conveyor, CarId id, float x) {
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(id);
        car.Init();
        const engine::Transform& line = conveyor.GetTransform();
        car.GetTransform().SetPositionAndRotation(glm::vec3(x, line.Position().y, line.Position().z),
                                                  line.Rotation());
        conveyor.Push(car);
        return car;
    }
};

} // namespace game::testing
