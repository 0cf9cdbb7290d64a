#pragma once

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "foundation/Locator.h"
#include "progression/ModelLevelNode.h"
#include "stacking/IPlayer.h"
#include "stacking/IStackableSpawner.h"
#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "stacking/ModelStackableEmitter.h"
#include "stacking/ServiceStackSystemRunner.h"
#include "stacking/ServiceStackableDatabase.h"
#include "stacking/ServiceStackableSpawner.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/UnstackPoint.h"
#include "tween/EZ.h"

namespace game::testing {

// A busy yard for measuring the item stations: carriers standing together in reach of every
// emitter (fuel and tires) and every converter (fuel into paint and tires into wheels, or memo
// converters making wheels from both), and a drop point that swallows what the converters make,
// so items keep going round through their pools. The registries are the caller's to reset.
class StationYard {
public:
    // The player: the first carrier's object, as the stations ask about it.
    class Player : public engine::Component, public IPlayer {
    public:
        StackComponent* stack = nullptr;
        engine::Transform& Transform() override { return stack->GetTransform(); }
        void OnJoystick(JoystickState) override {}
        void FocusCamera() override {}
        void StartAnimation() override {}
        void SetWorkAnimation(bool) override {}
        bool HaveStackable(std::span<const StackableId> a) override { return stack->HaveAny(a); }
        bool HaveSpace(int weight) override { return stack->HaveSpace(weight); }
        void ClearBalance(const LootableDefinition&) override {}
        std::shared_ptr<LootableDefinition> GetLootType() override { return nullptr; }
        bool HaveAnyStack() override { return stack->Count() > 0; }
        bool HaveOnlyId(StackableId id) override { return stack->CountTyped(id) == stack->Count(); }
    };

    ServiceStackSystemRunner* runner = nullptr;
    std::vector<StackComponent*> carriers;
    std::vector<ModelStackableEmitter*> emitters;
    std::vector<ModelStackableConverter*> converters;
    std::vector<ModelStackableConverterMemo*> memos;

    // `memo`: the converters are memo converters.
    StationYard(engine::World& world, int emitterCount, int converterCount, int carrierCount, bool memo)
        : _world(world) {
        auto& db = world.CreateObject("Database").AddComponent<ServiceStackableDatabase>();
        for (StackableId id :
             {StackableId::Fuel, StackableId::Paint, StackableId::TireFresh1, StackableId::WheelFresh1}) {
            Stackable& prefab =
                world.CreateTemplate(std::string(engine::EnumName(id))).AddComponent<Stackable>();
            db.Data[id] = StackableDefinition{&prefab, 1};
        }
        runner = &world.CreateObject("Runner").AddComponent<ServiceStackSystemRunner>();
        world.CreateObject("Spawner").AddComponent<ServiceStackableSpawner>();

        for (int i = 0; i < carrierCount; ++i) {
            engine::Object& o = world.CreateObject("Carrier");
            o.GetTransform().SetPosition(Ring(i, carrierCount, 1.0f));
            StackComponent& stack = o.AddComponent<StackComponent>();
            stack.capacity = 4;
            carriers.push_back(&stack);
        }
        Player& player = world.CreateObject("Player").AddComponent<Player>();
        player.stack = carriers.front();
        Locator::Single<IPlayer>().Attach(&player);

        engine::Object& drop = world.CreateObject("Drop");
        UnstackPoint& point = drop.AddComponent<UnstackPoint>();
        point.radius = 3.0f;
        point.Needs = {StackableId::Paint, StackableId::WheelFresh1};

        for (int i = 0; i < emitterCount; ++i) {
            const StackableId kind = i % 2 ? StackableId::TireFresh1 : StackableId::Fuel;
            emitters.push_back(
                &Build<ModelStackableEmitter>("e", i, Ring(i, emitterCount, 3.0f), [&](auto& e) {
                    e.stackableId = kind;
                    e.radius = 25.0f; // reach 5
                    e.levels = {{0.1f}};
                }));
        }
        for (int i = 0; i < converterCount; ++i) {
            const glm::vec3 at = Ring(i, converterCount, 3.5f);
            if (memo) {
                memos.push_back(&Build<ModelStackableConverterMemo>("m", i, at, [&](auto& m) {
                    m.radius = 5.0f;
                    m.radiusSource = 5.0f;
                    m.levels = {{StackableId::WheelFresh1, 0.2f}};
                    m.sources = {{StackableId::Fuel, 2, {}, nullptr, BubbleRole::None, 1},
                                 {StackableId::TireFresh1, 2, {}, nullptr, BubbleRole::None, 1}};
                }));
            } else {
                const bool tires = i % 2;
                converters.push_back(&Build<ModelStackableConverter>("c", i, at, [&](auto& c) {
                    c.radius = 5.0f;
                    c.sourceId = tires ? StackableId::TireFresh1 : StackableId::Fuel;
                    c.levels = {{tires ? StackableId::WheelFresh1 : StackableId::Paint, 0.2f}};
                }));
            }
        }
    }

    // Fills the item pools and the tween store up front, as a level does when it has run for a
    // while, so that rare peaks of items in flight need nothing new. Run frames afterwards.
    void Warm(int items) {
        std::vector<Stackable*> spawned;
        std::vector<EZ> tweens;
        for (StackableId id :
             {StackableId::Fuel, StackableId::Paint, StackableId::TireFresh1, StackableId::WheelFresh1})
            for (int i = 0; i < items; ++i)
                spawned.push_back(&Locator::Resolve<IStackableSpawner>()->Spawn(id));
        for (Stackable* item : spawned) {
            item->Remove();
            tweens.push_back(EZ::Spawn());
            tweens.back().Delay(0.01f).Delay(0.01f);
        }
    }

private:
    static glm::vec3 Ring(int i, int n, float radius) {
        const float a = 6.2831853f * float(i) / float(n);
        return glm::vec3(std::cos(a), 0.0f, std::sin(a)) * radius;
    }

    // A built level node holding a T.
    template <class T, class Setup>
    T& Build(const char* prefix, int i, const glm::vec3& at, Setup setup) {
        const std::string id = std::string("yard_") + prefix + std::to_string(i);
        engine::Object& root = _world.CreateObject(id);
        root.SetActive(false);
        root.GetTransform().SetPosition(at);
        ModelLevelNode& node = root.AddComponent<ModelLevelNode>();
        node.id = id;
        T& content = _world.CreateObject("Station", &root).AddComponent<T>();
        setup(content);
        root.SetActive(true);
        node.NodeLevel().SetValue(1);
        return content;
    }

    engine::World& _world;
};

} // namespace game::testing
