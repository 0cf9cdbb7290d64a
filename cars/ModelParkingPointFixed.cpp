/*
 * Drives cars into and out of a fixed spot with tweens along spline paths, and tracks when the car
 * there may be bought. Drop puts the car in Content and starts the drive-in; the last step of that
 * drive sets CanPurchase. Sell takes the car off sale but leaves it in the spot, and Release
 * clears Content and starts the drive-out. Both drives share Drive, where the enter flag picks
 * what happens at the end. IsEmpty follows Content, so a spot is taken from the first moment of
 * the drive-in.
 */
#include "cars/ModelParkingPointFixed.h"

#include <glm/glm.hpp>

#include "cars/ModelCar.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "engine/spline/SplinePath.h"
#include "foundation/Locator.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::ModelParkingPointFixed)

namespace game {

void ModelParkingPointFixed::Describe(engine::TypeBuilder<ModelParkingPointFixed>& t) {
    t.Base<ALevelNodeContent<>>()
        .Field("enterMultiplier", &ModelParkingPointFixed::enterMultiplier)
        .AtLeast(0.001)
        .Field("exitMultiplier", &ModelParkingPointFixed::exitMultiplier)
        .AtLeast(0.001)
        .Field("enterPath", &ModelParkingPointFixed::enterPath)
        .Field("exitPath", &ModelParkingPointFixed::exitPath);
}

::game::Filter<ModelParkingPointFixed>& ModelParkingPointFixed::Filter() {
    return Locator::Filter<ModelParkingPointFixed>();
}

bool ModelParkingPointFixed::IsEmpty() const {
    return !Content.IsAlive();
}

void ModelParkingPointFixed::OnEnable() {
    Filter().Add(this);
}

void ModelParkingPointFixed::OnDisable() {
    Filter().Remove(this);
}

void ModelParkingPointFixed::OnDestroy() {
    _enter.Clear();
    _exit.Clear();
}

void ModelParkingPointFixed::Drop(ModelCar& car) {
    // Set before the drive starts, so IsEmpty turns false at once and the spot is not seen as free
    // while the car is still on its way.
    Content = &car;
    CanPurchase = false;
    car.SetRunning(true);
    if (!enterPath)
        StationUtil::ReportField(*this, "enterPath", "not set; the car is put in the spot at once");
    Drive(_enter, car, enterPath.Get(), enterMultiplier, true);
}

void ModelParkingPointFixed::Release() {
    ModelCar* car = Content.Get();
    if (!car) return;
    Content = nullptr;
    CanPurchase = false;
    // A car still driving out of the spot leaves at once to make way for the tween.
    _exit.Forward();
    car->SetRunning(true);
    if (!exitPath) StationUtil::ReportField(*this, "exitPath", "not set; the car is removed at once");
    Drive(_exit, *car, exitPath.Get(), exitMultiplier, false);
}

void ModelParkingPointFixed::Sell() {
    // Content stays set here: the spot remains occupied and the car reachable through it until
    // Release.
    if (ModelCar* car = Content.Get()) car->Sell();
    CanPurchase = false;
}

void ModelParkingPointFixed::Drive(EZ& tween, ModelCar& car, engine::SplinePath* path, float multiplier,
                                   bool enter) {
    tween.Clear();
    tween = EZ::Spawn();
    // Length over speed: a path 20 units long at multiplier 10 takes 2 seconds. Without a path the
    // duration is 0, and the step below skips the path and goes straight to the end handling.
    const float duration = path ? path->Length() / multiplier : 0.0f;
    // The step runs on later frames, so it holds Refs and checks them each time instead of keeping
    // raw pointers to a spot, car or path that may be gone by then.
    tween.Tween(duration, [self = engine::Ref<ModelParkingPointFixed>(this),
                           ref = engine::Ref<ModelCar>(&car), way = engine::Ref<engine::SplinePath>(path),
                           enter](EZData d) {
        ModelParkingPointFixed* spot = self.Get();
        ModelCar* c = ref.Get();
        // Gone with its level, or already back in its pool: nothing to drive.
        if (!spot || !c || !c->GetObject().ActiveSelf()) return;
        if (engine::SplinePath* p = way.Get()) {
            glm::vec3 position, tangent, up;
            p->Evaluate(d.Linear, &position, &tangent, &up);
            // A tangent of almost no length cannot be normalised, so in that case the car moves
            // but keeps its rotation.
            engine::Transform& t = c->GetTransform();
            if (glm::dot(tangent, tangent) > 1e-10f)
                t.SetPositionAndRotation(position, engine::LookRotation(glm::normalize(tangent), up));
            else
                t.SetPosition(position);
        }
        if (d.Linear < 1.0f) return;
        c->SetRunning(false);
        if (enter) {
            c->GetTransform().SetPositionAndRotation(spot->GetTransform().Position(),
                                                     spot->GetTransform().Rotation());
            // Content may have changed since the drive began, for instance through Release; only
            // the car that still belongs to the spot puts it on sale.
            if (spot->Content.Get() == c) spot->CanPurchase = true;
        } else {
            c->Remove();
        }
    });
}

} // namespace game
