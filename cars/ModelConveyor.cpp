#include "cars/ModelConveyor.h"

#include <cmath>

#include "cars/IFixedCarParkingSystem.h"
#include "cars/ModelCar.h"
#include "cars/ModelParkingPointFixed.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "stacking/ILevelLoader.h"
#include "stacking/IServicePoint.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::ModelConveyor)

namespace game {

namespace {
constexpr glm::vec3 kRight(1.0f, 0.0f, 0.0f);
// The ray that looks for the car ahead starts this far above the car's position.
constexpr float kRayHeight = 1.0f;
// A point takes a car within this far past its x.
constexpr float kCaptureWindow = 1.0f;
// Cars on one line before the list grows.
constexpr size_t kCarsReserved = 32;
} // namespace

ModelConveyor::ModelConveyor() {
    EnableTicks(engine::Tick::LateUpdate);
}

void ModelConveyor::Describe(engine::TypeBuilder<ModelConveyor>& t) {
    t.Field("queueStep", &ModelConveyor::queueStep)
        .AtLeast(0.001)
        .Field("moveSpeed", &ModelConveyor::moveSpeed)
        .AtLeast(0)
        .Field("conveyourDistance", &ModelConveyor::conveyourDistance)
        .AtLeast(0);
}

::game::Filter<IConveyor>& ModelConveyor::Filter() {
    return Locator::Filter<IConveyor>();
}

void ModelConveyor::OnCreate() {
    _cars.reserve(kCarsReserved);
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&ModelConveyor::OnUnload>(this), _onUnload);
}

void ModelConveyor::OnEnable() {
    Filter().Add(this);
}

void ModelConveyor::OnDisable() {
    Filter().Remove(this);
}

void ModelConveyor::OnUnload() {
    _cars.clear();
}

void ModelConveyor::Push(ModelCar& car) {
    for (const engine::Ref<ModelCar>& c : _cars)
        if (c.Get() == &car) return; // never twice on one line
    _cars.emplace_back(&car);
}

void ModelConveyor::OnLateUpdate() {
    const float dt = engine::Time::Get().DeltaTime();
    for (int i = int(_cars.size()) - 1; i >= 0; --i) {
        ModelCar* car = _cars[size_t(i)].Get();
        // A car that went back to its pool (level unload) is no longer on the line.
        if (!car || !car->GetObject().ActiveInHierarchy() || Step(*car, dt)) _cars.erase(_cars.begin() + i);
    }
}

bool ModelConveyor::Step(ModelCar& car, float dt) {
    engine::Transform& t = car.GetTransform();
    const glm::vec3 at = t.Position();
    if (at.x > GetTransform().Position().x) {
        ModelParkingPointFixed* spot = nullptr;
        IFixedCarParkingSystem* parking = Locator::Resolve<IFixedCarParkingSystem>();
        if (parking && parking->FindEmptySpot(spot)) {
            _reportedNoSpot = false;
            spot->Drop(car);
            return true;
        }
        // The car waits at the end and asks again next frame; said once per wait.
        if (!_reportedNoSpot) {
            _reportedNoSpot = true;
            StationUtil::ReportField(*this, "end of line",
                                     parking ? "no built, empty fixed parking spot; the car waits"
                                             : "no fixed parking system is attached; the car waits");
        }
        return false;
    }
    if (engine::Physics::Raycast(at + glm::vec3(0.0f, kRayHeight, 0.0f), kRight, nullptr, queueStep))
        return false;
    t.SetPosition(at + kRight * (moveSpeed * dt));
    const glm::vec3 now = t.Position();
    for (IServicePoint* point : Locator::Filter<IServicePoint>()) {
        const glm::vec3 p = point->Transform().Position();
        if (std::abs(now.z - p.z) > conveyourDistance) continue;
        if (now.x < p.x || now.x > p.x + kCaptureWindow) continue;
        if (!car.NeedService(point->ServiceType())) continue;
        // The filter's walk ends with the hand-over; a fresh walk starts next time.
        if (point->SetCar(car)) return true;
    }
    return false;
}

} // namespace game
