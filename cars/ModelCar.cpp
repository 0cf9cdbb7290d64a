/*
 * Holds a car's open service needs, its price and the level of each part, and moves the parts
 * through their cycle. A part starts at 0, drops to -1 when GetPickPoint detaches it and rises to
 * 1..3 when SetPart fits a fresh one. Build sets the pool and the price, Init refills the needs
 * and resets the parts, and Remove takes the car out of play. Fitting parts does not close a need
 * by itself; that takes a call to FinishService.
 */
#include "cars/ModelCar.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/PoolingUtils.h"
#include "foundation/PrefabPool.h"

GS_REGISTER_TYPE(game::ModelCar)

namespace game {

namespace {
// 1..3 when `id` is the fresh kind `first`, `first` + 1 or `first` + 2; else 0.
int Grade(StackableId id, StackableId first) {
    // Relies on the fresh kinds of one part having consecutive ids: first gives 1 and first + 2
    // gives 3, while first - 1 gives 0 and first + 3 gives 4, which is turned into 0.
    const int32_t g = int32_t(id) - int32_t(first) + 1;
    return g >= 1 && g <= 3 ? int(g) : 0;
}
engine::Transform* AnchorOf(const engine::Ref<engine::Object>& anchor) {
    engine::Object* o = anchor.Get();
    return o ? &o->GetTransform() : nullptr;
}
} // namespace

void ModelCar::Describe(engine::TypeBuilder<ModelCar>& t) {
    t.Base<ModelBehaviour>()
        .Field("costBaseline", &ModelCar::costBaseline)
        .AtLeast(0)
        .Field("fx", &ModelCar::fx)
        .Field("ropeAnchor", &ModelCar::ropeAnchor)
        .Field("engineAnchor", &ModelCar::engineAnchor)
        .Field("spoilerAnchor", &ModelCar::spoilerAnchor)
        .Field("wheelAnchorFL", &ModelCar::wheelAnchorFL)
        .Field("wheelAnchorFR", &ModelCar::wheelAnchorFR)
        .Field("wheelAnchorBL", &ModelCar::wheelAnchorBL)
        .Field("wheelAnchorBR", &ModelCar::wheelAnchorBR)
        .Field("customerPoint", &ModelCar::customerPoint)
        .Field("bubblePoint", &ModelCar::bubblePoint)
        .Field("serviceList", &ModelCar::serviceList)
        .Member("OnStart", &ModelCar::OnStart)
        .Member("OnStop", &ModelCar::OnStop)
        .Member("OnDrop", &ModelCar::OnDrop)
        .Member("IsRide", &ModelCar::IsRide)
        .Member("HoodOpen", &ModelCar::HoodOpen)
        .Member("NewBody", &ModelCar::NewBody)
        .Member("EngineLevel", &ModelCar::EngineLevel)
        .Member("SpoilerLevel", &ModelCar::SpoilerLevel)
        .Member("WheelLevelFL", &ModelCar::WheelLevelFL)
        .Member("WheelLevelFR", &ModelCar::WheelLevelFR)
        .Member("WheelLevelBL", &ModelCar::WheelLevelBL)
        .Member("WheelLevelBR", &ModelCar::WheelLevelBR);
}

::game::Filter<ModelCar>& ModelCar::Filter() {
    return Locator::Filter<ModelCar>();
}

void ModelCar::OnCreate() {
    _requiredService.reserve(serviceList.size());
}

bool ModelCar::NeedService(ServiceType type) const {
    return std::find(_requiredService.begin(), _requiredService.end(), type) != _requiredService.end();
}

void ModelCar::OnEnable() {
    Filter().Add(this);
}

void ModelCar::OnDisable() {
    Filter().Remove(this);
}

int ModelCar::WheelGrade(StackableId id) {
    return Grade(id, StackableId::WheelFresh1);
}
int ModelCar::EngineGrade(StackableId id) {
    return Grade(id, StackableId::EngineFresh1);
}
int ModelCar::SpoilerGrade(StackableId id) {
    return Grade(id, StackableId::SpoilerFresh1);
}

// Within this class the price returns to costBaseline only here, so what FinishService added stays
// until the next Build.
void ModelCar::Build(PrefabPool<ModelCar>* pool) {
    Pool = pool;
    Cost = costBaseline;
}

void ModelCar::Init() {
    // The check keeps the list a set: a service named twice in serviceList, or still open from an
    // earlier trip, is entered once.
    for (ServiceType type : serviceList)
        if (!NeedService(type)) _requiredService.push_back(type);
    Sold = false;
    NewBody.SetValue(false);
    EngineLevel.SetValue(0);
    SpoilerLevel.SetValue(0);
    for (int i = 0; i < 4; ++i)
        Wheel(i)->SetValue(0);
}

void ModelCar::Remove() {
    // The effect goes first, while the car still stands where it was in play; the next step pools
    // or destroys it.
    if (engine::ParticleEffect* effect = fx.Get())
        PoolingUtils::PlayOneShot(*effect, GetTransform().Position());
    if (PrefabPool<ModelCar>* pool = Pool)
        pool->Remove(this);
    else
        engine::World::Current().Destroy(GetObject());
}

void ModelCar::FinishService(ServiceType type, int addCost) {
    if (type == ServiceType::Paint || type == ServiceType::Wash) NewBody.SetValue(true);
    std::erase(_requiredService, type);
    Cost += addCost;
}

bool ModelCar::Done(ServiceType type) {
    switch (type) {
    case ServiceType::Wheels:
        return AllWheelsFresh();
    case ServiceType::Engine:
        return EngineLevel.Value() > 0;
    case ServiceType::Spoiler:
        return SpoilerLevel.Value() > 0;
    default:
        return false;
    }
}

// Not the opposite of Done: with wheel levels 2, -1, -1, -1 no used wheel is left, yet Done is
// false, and AllDetached is false too because one wheel is already fresh.
bool ModelCar::HasUsed(ServiceType type) {
    switch (type) {
    case ServiceType::Wheels:
        return HasUsedWheels();
    case ServiceType::Engine:
        return EngineLevel.Value() == 0;
    case ServiceType::Spoiler:
        return SpoilerLevel.Value() == 0;
    default:
        return false;
    }
}

bool ModelCar::AllDetached(ServiceType type) {
    switch (type) {
    case ServiceType::Wheels:
        return AllWheelsDetached();
    case ServiceType::Engine:
        return EngineLevel.Value() < 0;
    case ServiceType::Spoiler:
        return SpoilerLevel.Value() < 0;
    default:
        return false;
    }
}

// Changes the car as well as answering, so call it once per part taken. With four used wheels the
// first call sets back left to -1 and returns its anchor; a fifth call returns null.
engine::Transform* ModelCar::GetPickPoint(ServiceType type) {
    switch (type) {
    case ServiceType::Wheels:
        return DetachWheel();
    case ServiceType::Engine:
        return DetachEngine();
    case ServiceType::Spoiler:
        return DetachSpoiler();
    default:
        return nullptr;
    }
}

// Changes nothing, unlike GetPickPoint. Only the wheels look at their levels; engine and spoiler
// give their anchor even when a fresh part is on, which Done can tell.
engine::Transform* ModelCar::GetDropPoint(ServiceType type) {
    switch (type) {
    case ServiceType::Wheels:
        return GetNoWheelAnchor();
    case ServiceType::Engine:
        return AnchorOf(engineAnchor);
    case ServiceType::Spoiler:
        return AnchorOf(spoilerAnchor);
    default:
        return nullptr;
    }
}

void ModelCar::SetPart(ServiceType type, StackableId id) {
    switch (type) {
    case ServiceType::Wheels:
        SetWheel(id);
        break;
    case ServiceType::Engine:
        SetEngine(id);
        break;
    case ServiceType::Spoiler:
        SetSpoiler(id);
        break;
    default:
        break;
    }
}

ObservableData<int>* ModelCar::Wheel(int i) {
    switch (i) {
    case 0:
        return &WheelLevelBL;
    case 1:
        return &WheelLevelBR;
    case 2:
        return &WheelLevelFL;
    default:
        return &WheelLevelFR;
    }
}

// Must keep the index order of Wheel, or a wheel's level and its anchor would belong to different
// corners.
engine::Transform* ModelCar::WheelAnchor(int i) const {
    switch (i) {
    case 0:
        return AnchorOf(wheelAnchorBL);
    case 1:
        return AnchorOf(wheelAnchorBR);
    case 2:
        return AnchorOf(wheelAnchorFL);
    default:
        return AnchorOf(wheelAnchorFR);
    }
}

bool ModelCar::AllWheelsFresh() {
    for (int i = 0; i < 4; ++i)
        if (Wheel(i)->Value() <= 0) return false;
    return true;
}

bool ModelCar::HasUsedWheels() {
    for (int i = 0; i < 4; ++i)
        if (Wheel(i)->Value() == 0) return true;
    return false;
}

bool ModelCar::AllWheelsDetached() {
    for (int i = 0; i < 4; ++i)
        if (Wheel(i)->Value() >= 0) return false;
    return true;
}

engine::Transform* ModelCar::DetachWheel() {
    for (int i = 0; i < 4; ++i)
        if (Wheel(i)->Value() == 0) {
            Wheel(i)->SetValue(-1);
            return WheelAnchor(i);
        }
    return nullptr;
}

engine::Transform* ModelCar::DetachEngine() {
    if (EngineLevel.Value() != 0) return nullptr;
    EngineLevel.SetValue(-1);
    return AnchorOf(engineAnchor);
}

engine::Transform* ModelCar::DetachSpoiler() {
    if (SpoilerLevel.Value() != 0) return nullptr;
    SpoilerLevel.SetValue(-1);
    return AnchorOf(spoilerAnchor);
}

// A used wheel counts as open here, so a caller that wants the old wheels off first has to check
// HasUsed. SetWheel scans with the same test and fits the wheel whose anchor was returned, as long
// as no level changes in between.
engine::Transform* ModelCar::GetNoWheelAnchor() {
    for (int i = 0; i < 4; ++i)
        if (Wheel(i)->Value() <= 0) return WheelAnchor(i);
    return nullptr;
}

// Fits one wheel per call and does nothing when all four are fresh. An id that is no fresh wheel
// grades 0, which marks the wheel as used.
void ModelCar::SetWheel(StackableId id) {
    for (int i = 0; i < 4; ++i)
        if (Wheel(i)->Value() <= 0) {
            Wheel(i)->SetValue(WheelGrade(id));
            return;
        }
}

// Overwrites the current level, fresh or not; an id that is no fresh engine grades 0 and reads as
// used.
void ModelCar::SetEngine(StackableId id) {
    EngineLevel.SetValue(EngineGrade(id));
}

void ModelCar::SetSpoiler(StackableId id) {
    SpoilerLevel.SetValue(SpoilerGrade(id));
}

} // namespace game
