#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transient.h"
#include "engine/render/Sprite.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "loot/ModelLootableStack.h"
#include "progression/ALevelNodeContent.h"
#include "quests/IQuestQueue.h"
#include "reactive/ObservableData.h"
#include "service_points/ServiceBubble.h"
#include "stacking/IServicePoint.h"
#include "stacking/StationUtil.h"
#include "tween/EZ.h"

namespace game {

// Base of every service point: a station where a car stops for one service. Unbuilt (node level
// 0) it refuses every car. SetCar takes a car that needs the service, opens the hood if asked and
// shows the bubble; the variant does the work and calls FinishService, which pays, frees the
// point at once and, one second of game time later, puts the car back on the conveyor.
//   Unbuilt --built--> Free --SetCar--> Busy --FinishService--> Free (car leaves 1 s later)
template <class TLevelData>
class AServicePoint : public ALevelNodeContent<TLevelData>, public IServicePoint {
public:
    ::game::ServiceType serviceType = ::game::ServiceType::Wheels;
    // Where this point's earnings appear; may be absent.
    engine::Ref<ModelLootableStack> lootableStack;
    bool openHood = false;
    // Paid onto the pile per finished service, on top of the level's addition [Limits: >= 0].
    int32_t serviceCost = 50;
    // Added to the car's price per finished service [Limits: >= 0].
    int32_t customerCost = 30;
    // Where a finished car goes on; may be absent (the car then stays).
    engine::Ref<ModelConveyor> Conveyor;
    engine::Ref<ServiceBubble> bubblePrefab;
    std::shared_ptr<engine::Sprite> serviceSprite;
    // Tells dirty cars to wait here while the point refuses them.
    bool waitOnLevelZero = false;
    // If set, a car taken in is turned to this point's rotation.
    engine::Ref<engine::Object> carRotation;

    // The car in service; empty when free.
    engine::Ref<ModelCar> Content;
    // From taking a car in until its service is finished.
    ObservableData<bool> IsBusy{false};

    // IServicePoint
    engine::Transform& Transform() override { return this->GetTransform(); }
    ::game::ServiceType ServiceType() override { return serviceType; }
    bool IsEmpty() override { return !IsBusy.Value(); }
    bool SetCar(ModelCar& car) override {
        if (this->Level() <= 0 || IsBusy.Value() || !car.NeedService(serviceType)) return false;
        car.OnStop.Invoke();
        if (engine::Object* turn = carRotation.Get())
            car.GetTransform().SetRotation(turn->GetTransform().Rotation());
        Content = &car;
        car.SetHood(openHood);
        IsBusy.SetValue(true);
        ShowBubble(car);
        return true;
    }
    bool GetWaitOnLevelZero() override { return waitOnLevelZero; }
    bool IsConveyorReady() override { return this->Level() > 0 && Conveyor.IsAlive(); }
    bool IsBuilded() override { return this->Level() > 0; }
    bool AllDetached() override {
        ModelCar* car = Content.Get();
        return car && car->AllDetached(serviceType);
    }
    bool HasUsed() override {
        ModelCar* car = Content.Get();
        return car && car->HasUsed(serviceType);
    }

    // The variant's work on Content is done: pays costAddition + serviceCost onto the pile and
    // customerCost onto the car, frees the point, and one second of game time later fires the
    // car's OnStart, pushes it onto Conveyor and tells the quest queue. Nothing without a car in
    // service, so a service is never paid twice.
    void FinishService(int costAddition) {
        ModelCar* car = Content.Get();
        if (!car) return;
        IsBusy.SetValue(false);
        HideBubble();
        car->FinishService(serviceType, customerCost);
        car->SetHood(false);
        if (ModelLootableStack* pile = lootableStack.Get())
            pile->Append(costAddition + serviceCost);
        else if (!_reportedPile) {
            _reportedPile = true;
            StationUtil::ReportField(*this, "lootableStack", "not set; its services pay nothing");
        }
        Content = nullptr;
        const double until = engine::Time::Get().ScaledTime() + kRestartSeconds;
        // The tween runner outlives the point: the sequence completes even if the level goes.
        EZ::Spawn()
            .Wait([until] { return engine::Time::Get().ScaledTime() >= until; })
            .Call([self = engine::Ref<ALevelNodeContent<>>(this), ref = engine::Ref<ModelCar>(car),
                   line = Conveyor](EZData) {
                ModelCar* c = ref.Get();
                // A car back in its pool (level unload) stays there.
                if (c && c->GetObject().ActiveInHierarchy()) {
                    c->OnStart.Invoke();
                    if (ModelConveyor* conveyor = line.Get()) conveyor->Push(*c);
                }
                if (IQuestQueue* quests = Locator::Resolve<IQuestQueue>())
                    quests->PushEvent(EventPointServiceDone(self.Get()));
            });
    }

    static void Describe(engine::TypeBuilder<AServicePoint>& t) {
        t.template Base<ALevelNodeContent<TLevelData>>()
            .Field("serviceType", &AServicePoint::serviceType)
            .Field("lootableStack", &AServicePoint::lootableStack)
            .Field("openHood", &AServicePoint::openHood)
            .Field("serviceCost", &AServicePoint::serviceCost)
            .AtLeast(0)
            .Field("customerCost", &AServicePoint::customerCost)
            .AtLeast(0)
            .Field("Conveyor", &AServicePoint::Conveyor)
            .Field("bubblePrefab", &AServicePoint::bubblePrefab)
            .Field("serviceSprite", &AServicePoint::serviceSprite)
            .Field("waitOnLevelZero", &AServicePoint::waitOnLevelZero)
            .Field("carRotation", &AServicePoint::carRotation)
            .Member("IsBusy", &AServicePoint::IsBusy);
    }

protected:
    static constexpr double kRestartSeconds = 1.0;

    void OnEnable() override { Locator::Filter<IServicePoint>().Add(this); }
    void OnDisable() override { Locator::Filter<IServicePoint>().Remove(this); }
    void OnDestroy() override { HideBubble(); }

private:
    // Bubbles come from their template's pool, so serving cars allocates nothing once it is warm.
    void ShowBubble(ModelCar& car) {
        ServiceBubble* prefab = bubblePrefab.Get();
        if (!prefab || !serviceSprite) return;
        try {
            PrefabPool<ServiceBubble>& pool = PrefabPool<ServiceBubble>::Instance(*prefab);
            ServiceBubble& b = pool.Spawn();
            engine::Object* point = car.bubblePoint.Get();
            const glm::vec3 at = point ? point->GetTransform().Position() : car.GetTransform().Position();
            b.GetTransform().SetPositionAndRotation(ServiceBubble::TowardsCamera(at), glm::quat(1, 0, 0, 0));
            b.SetStart(at);
            b.SetIcon(serviceSprite);
            _bubble = &b;
            _bubblePool = &pool;
        } catch (const std::exception& e) {
            if (_reportedBubble) return;
            _reportedBubble = true;
            StationUtil::ReportField(*this, "bubblePrefab", std::string(e.what()) + "; no bubble is shown");
        }
    }
    void HideBubble() {
        ServiceBubble* b = _bubble.Get();
        if (b && _bubblePool) _bubblePool->Remove(b);
        _bubble = nullptr;
        _bubblePool = nullptr;
    }

    engine::Transient<engine::Ref<ServiceBubble>> _bubble;
    engine::Transient<PrefabPool<ServiceBubble>*> _bubblePool;
    engine::Transient<bool> _reportedBubble;
    engine::Transient<bool> _reportedPile;
};

} // namespace game
