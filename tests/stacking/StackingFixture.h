#pragma once

#include <initializer_list>
#include <stdexcept>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "reactive/ObservableData.h"
#include "stacking/ICamera.h"
#include "stacking/IVibration.h"
#include "stacking/ServiceStackSystemRunner.h"
#include "stacking/ServiceStackableDatabase.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/UnstackPoint.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

// Counts the light pulses.
class FakeVibration : public IVibration {
public:
    int light = 0;
    ObservableData<bool>& IsActive() override { return _active; }
    void Light() override { ++light; }
    void Medium() override {}
    void Heavy() override {}
    void Selection() override {}
    void Success() override {}
    void Warning() override {}
    void Failure() override {}

private:
    ObservableData<bool> _active{true};
};

// Records what a stack's OnUpdate delivers: the kinds carried, bottom first, per raise.
struct UpdateLog {
    std::vector<std::vector<StackableId>> raises;
    void On(const StackComponent::ItemList& items) {
        std::vector<StackableId> kinds;
        for (const auto& item : items)
            kinds.push_back(item->Id);
        raises.push_back(std::move(kinds));
    }
    void Watch(StackComponent& stack) {
        stack.OnUpdate.Subscribe(
            ObservableEvent<StackComponent::ItemList>::Callback::Bind<&UpdateLog::On>(this));
    }
};

// A world with the stack runner, a stackable database with an item template per kind used,
// spawning as the spawner does (pool, Build, Init).
class StackingTest : public engine::testing::TestWorld {
protected:
    // Frames until a 0.3 s pick or leave flight has ended at 60 frames a second: eighteen frames
    // of the clock fall a hair short of 0.3 in single precision, so it ends in the nineteenth.
    static constexpr int kFlightFrames = 19;

    ServiceStackableDatabase* database = nullptr;
    ServiceStackSystemRunner* runner = nullptr;

    StackingTest() {
        database = &Make("Database").AddComponent<ServiceStackableDatabase>();
        runner = &Make("StackRunner").AddComponent<ServiceStackSystemRunner>();
    }

    // The kind's item template and database entry (made on first use).
    Stackable& Kind(StackableId id, float height = 0.5f, int weight = 1) {
        auto it = database->Data.find(id);
        if (it != database->Data.end() && it->second.Prefab) return *it->second.Prefab;
        Stackable& prefab =
            world().CreateTemplate(std::string(engine::EnumName(id))).AddComponent<Stackable>();
        prefab.height = height;
        database->Data[id] = StackableDefinition{&prefab, weight};
        return prefab;
    }

    PrefabPool<Stackable>& PoolOf(StackableId id) { return PrefabPool<Stackable>::Instance(Kind(id)); }

    // A lying item, ready to be picked.
    Stackable& Spawn(StackableId id, const glm::vec3& at = glm::vec3(5, 0, 0)) {
        PrefabPool<Stackable>& pool = PoolOf(id);
        Stackable& item = pool.Spawn();
        item.Build(&pool, id);
        item.Init(at);
        return item;
    }

    StackComponent& MakeStack(const glm::vec3& at = glm::vec3(0), int capacity = 4) {
        engine::Object& carrier = Make("Carrier");
        carrier.GetTransform().SetPosition(at);
        StackComponent& stack = carrier.AddComponent<StackComponent>();
        stack.capacity = capacity;
        return stack;
    }

    UnstackPoint& MakePoint(const glm::vec3& at, std::initializer_list<StackableId> needs,
                            float radius = 2.0f) {
        engine::Object& o = Make("UnstackPoint");
        o.GetTransform().SetPosition(at);
        UnstackPoint& point = o.AddComponent<UnstackPoint>();
        point.Needs = needs;
        point.radius = radius;
        return point;
    }

    // Picks fresh items of these kinds (all in this frame) and lets them land.
    void Carry(StackComponent& stack, std::initializer_list<StackableId> kinds) {
        for (StackableId id : kinds)
            ASSERT_TRUE(stack.Pick(Spawn(id))) << engine::EnumName(id);
        StepFrames(kFlightFrames);
        ASSERT_EQ(stack.Count(), int(stack.Items().size()));
    }

    static std::vector<StackableId> Kinds(const StackComponent& stack) {
        std::vector<StackableId> kinds;
        for (const auto& item : stack.Items())
            kinds.push_back(item->Id);
        return kinds;
    }
};

} // namespace game::testing
