#pragma once

#include <cstdint>
#include <vector>

#include "cars/ServiceType.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "reactive/ModelBehaviour.h"
#include "stacking/StackableId.h"

namespace engine {
class Object;
class ParticleEffect;
class Transform;
} // namespace engine

namespace game {

template <class T>
class PrefabPool;

// One car in play: the services it still needs, its price, and the state of its six parts (four
// wheels, engine, spoiler), published for its views. Part states: -1 detached, 0 the used part it
// came with, 1..3 a fresh part of that grade. Wheels are always scanned back left, back right,
// front left, front right.
class ModelCar : public ModelBehaviour {
public:
    int32_t costBaseline = 100;
    // Played once where the car is when it is removed.
    engine::Ref<engine::ParticleEffect> fx;
    engine::Ref<engine::Object> ropeAnchor;
    engine::Ref<engine::Object> engineAnchor;
    engine::Ref<engine::Object> spoilerAnchor;
    engine::Ref<engine::Object> wheelAnchorFL;
    engine::Ref<engine::Object> wheelAnchorFR;
    engine::Ref<engine::Object> wheelAnchorBL;
    engine::Ref<engine::Object> wheelAnchorBR;
    engine::Ref<engine::Object> customerPoint;
    engine::Ref<engine::Object> bubblePoint;
    // What a fresh car of this template needs.
    std::vector<ServiceType> serviceList;

    engine::Transient<PrefabPool<ModelCar>*> Pool;
    engine::Transient<int32_t> Cost;
    engine::Transient<bool> Sold;

    ObservableChannel OnStart;
    ObservableChannel OnStop;
    ObservableChannel OnDrop;
    ObservableData<bool> IsRide{false};
    ObservableData<bool> HoodOpen{false};
    ObservableData<bool> NewBody{false};
    ObservableData<int> EngineLevel{0};
    ObservableData<int> SpoilerLevel{0};
    ObservableData<int> WheelLevelFL{0};
    ObservableData<int> WheelLevelFR{0};
    ObservableData<int> WheelLevelBL{0};
    ObservableData<int> WheelLevelBR{0};

    // The grade a fitted item gives its part: 1..3 for the fresh kinds of that part, else 0.
    static int WheelGrade(StackableId id);
    static int EngineGrade(StackableId id);
    static int SpoilerGrade(StackableId id);

    void Build(PrefabPool<ModelCar>* pool);
    // Fills the needs from serviceList and puts every part back to used; leaves IsRide, HoodOpen
    // and Cost alone.
    void Init();
    // Plays fx, then goes back to its pool (or is destroyed, when it came from none).
    void Remove();
    void SetHood(bool state) { HoodOpen.SetValue(state); }
    void SetRunning(bool state) { IsRide.SetValue(state); }
    bool NeedService(ServiceType type) const;
    // Removes the need (whether or not it was there) and adds to the price; washing or painting
    // gives a new body.
    void FinishService(ServiceType type, int addCost);
    void Sell() { Sold = true; }

    bool Done(ServiceType type);
    bool HasUsed(ServiceType type);
    bool AllDetached(ServiceType type);
    // Detaches one used part of the service and answers where it was; null when none is left
    // (or the service has no parts).
    engine::Transform* GetPickPoint(ServiceType type);
    // Where a fresh part of the service goes; null when every one is fitted (or no parts).
    engine::Transform* GetDropPoint(ServiceType type);
    void SetPart(ServiceType type, StackableId id);

    bool AllWheelsFresh();
    bool HasUsedWheels();
    bool AllWheelsDetached();
    engine::Transform* DetachWheel();
    engine::Transform* DetachEngine();
    engine::Transform* DetachSpoiler();
    engine::Transform* GetNoWheelAnchor();
    void SetWheel(StackableId id);
    void SetEngine(StackableId id);
    void SetSpoiler(StackableId id);

    const std::vector<ServiceType>& RequiredServices() const { return _requiredService; }

    // Every active car.
    static ::game::Filter<ModelCar>& Filter();

    static void Describe(engine::TypeBuilder<ModelCar>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The wheels in scan order, with their anchors.
    ObservableData<int>* Wheel(int i);
    engine::Transform* WheelAnchor(int i) const;

    // A set kept as a list with room for the whole serviceList, so cars going round through
    // their pools allocate nothing.
    engine::Transient<std::vector<ServiceType>> _requiredService;
};

} // namespace game
