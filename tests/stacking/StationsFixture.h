#pragma once

// The stations' world: the stack fixture plus the spawner, a player as the stations see it (the
// IPlayer service over a real stack), level nodes that hold a station, a parts point told what
// to answer, and a level loader that only announces unloads.

#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "progression/ModelLevelNode.h"
#include "reactive/ObservableChannel.h"
#include "stacking/ILevelLoader.h"
#include "stacking/IPlayer.h"
#include "stacking/IServicePoint.h"
#include "stacking/ServiceStackableSpawner.h"
#include "tests/common/FakeServices.h"
#include "tests/stacking/StackingFixture.h"

namespace game::testing {

// The avatar as the stations see it: its body (first child) carries a real stack.
class CarryingPlayer : public AFakeService<IPlayer> {
public:
    StackComponent& Stack() const {
        return *GetTransform().GetChild(0)->GetObject().GetComponent<StackComponent>();
    }
    engine::Transform& Transform() override { return *GetTransform().GetChild(0); }
    void OnJoystick(JoystickState) override {}
    void FocusCamera() override {}
    void StartAnimation() override {}
    void SetWorkAnimation(bool) override {}
    bool HaveStackable(std::span<const StackableId> acceptable) override {
        return Stack().HaveAny(acceptable);
    }
    bool HaveSpace(int weight) override { return Stack().HaveSpace(weight); }
    void ClearBalance(const LootableDefinition&) override {}
    std::shared_ptr<LootableDefinition> GetLootType() override { return nullptr; }
    bool HaveAnyStack() override { return Stack().Count() > 0; }
    bool HaveOnlyId(StackableId id) override { return Stack().CountTyped(id) == Stack().Count(); }
};

// A parts point: empty or holding a car that still has (or no longer has) its used part.
class FakeServicePoint : public engine::Component, public IServicePoint {
public:
    ::game::ServiceType type = ::game::ServiceType::Wheels;
    bool empty = true;
    bool used = false;
    engine::Transform& Transform() override { return GetTransform(); }
    ::game::ServiceType ServiceType() override { return type; }
    bool IsEmpty() override { return empty; }
    bool SetCar(ModelCar&) override { return false; }
    bool GetWaitOnLevelZero() override { return false; }
    bool IsConveyorReady() override { return false; }
    bool IsBuilded() override { return true; }
    bool AllDetached() override { return !used; }
    bool HasUsed() override { return !empty && used; }
};

// Announces unloads when told.
class UnloadingLevelLoader : public AFakeService<ILevelLoader> {
public:
    ObservableChannel unload;
    ObservableChannel& OnUnload() override { return unload; }
    engine::Task<> LoadLevel(int) override { co_return; }
};

class StationsTest : public StackingTest {
protected:
    ServiceStackableSpawner* spawner = nullptr;

    StationsTest() {
        engine::Prefs::Get().DeleteAll();
        spawner = &Make("Spawner").AddComponent<ServiceStackableSpawner>();
    }

    // The player standing at `at`, its stack of `capacity` on its body.
    CarryingPlayer& MakePlayer(const glm::vec3& at = glm::vec3(0), int capacity = 4) {
        engine::Object& root = Make("Player");
        root.SetActive(false);
        CarryingPlayer& player = root.AddComponent<CarryingPlayer>();
        engine::Object& body = Make("Body", &root);
        body.AddComponent<StackComponent>().capacity = capacity;
        root.SetActive(true);
        Place(player.Stack(), at);
        return player;
    }

    static void Place(StackComponent& carrier, const glm::vec3& at) {
        carrier.GetTransform().SetPosition(at);
    }

    // A level node `id` at `at` with a child "Station" that holds a T; `setup` sets the T's fields
    // (and may add points below the station) before anything is created. The node then gets
    // `level`.
    template <class T>
    T& MakeStation(const std::string& id, const glm::vec3& at, int level,
                   const std::function<void(T&, engine::Object&)>& setup = {}) {
        engine::Object& root = Make(id.c_str());
        root.SetActive(false);
        root.GetTransform().SetPosition(at);
        ModelLevelNode& node = root.AddComponent<ModelLevelNode>();
        node.id = id;
        engine::Object& station = Make("Station", &root);
        T& content = station.AddComponent<T>();
        if (setup) setup(content, station);
        root.SetActive(true);
        node.NodeLevel().SetValue(level);
        return content;
    }

    // A named point below `parent`, at `local`.
    engine::Object& MakePoint(engine::Object& parent, const char* name, const glm::vec3& local) {
        engine::Object& o = Make(name, &parent);
        o.GetTransform().SetLocalPosition(local);
        return o;
    }

    static void SetLevel(engine::Component& content, int level) {
        content.GetComponentInParent<ModelLevelNode>(true)->NodeLevel().SetValue(level);
    }

    // Items of the kind that are out of their pool (active).
    int Active(StackableId id) {
        int n = 0;
        for (engine::Transform* child : PoolOf(id).Holder()->GetTransform().Children())
            if (child->GetObject().ActiveSelf()) ++n;
        return n;
    }
};

} // namespace game::testing
