/*
 * Carries one car per trip from the spawner to a used parking spot. Init checks the route, starts
 * the state machine and puts a new car on the bed; LateTick then hands each frame to the current
 * state. StartHop moves the car from Content to _hopCar and starts a tween, whose last step calls
 * EndHop to give the car to the spot or take it back. The car is thus in one of those two fields
 * at a time, and Remove, which can end the trip at any stage, clears both.
 */
#include "cars/ModelTowTruck.h"

#include <limits>

#include <glm/glm.hpp>

#include "cars/ICarSpawner.h"
#include "cars/ModelCar.h"
#include "cars/ModelParkingPointUsed.h"
#include "cars/STowTruckStates.h"
#include "cars/TowTruckPaths.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Reflect.h"
#include "engine/spline/SplinePath.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "stacking/IServicePoint.h"
#include "tween/EZ.h"

GS_REGISTER_TYPE(game::ModelTowTruck)

namespace game {

namespace {
// The rays that look ahead start this far above the truck and reach this far.
constexpr float kRayHeight = 1.0f;
constexpr float kRayLength = 6.0f;
constexpr float kHopSeconds = 0.3f;
constexpr float kHopHeight = 1.0f;
// A car closer than this to a spot's centre, on the ground, still stands on it.
constexpr float kSpotClearance = 2.5f;

// A car back in its pool still exists but is inactive, so a non-null pointer alone does not mean
// it is in play.
bool InPlay(const ModelCar* car) {
    return car && car->GetObject().ActiveSelf();
}
} // namespace

void ModelTowTruck::Describe(engine::TypeBuilder<ModelTowTruck>& t) {
    t.Base<ModelBehaviour>()
        .Field("speed", &ModelTowTruck::speed)
        .AtLeast(0.001)
        .Field("carAnchor", &ModelTowTruck::carAnchor);
}

::game::Filter<ModelTowTruck>& ModelTowTruck::Filter() {
    return Locator::Filter<ModelTowTruck>();
}

::game::Filter<IServicePoint>& ModelTowTruck::ServicePoints() {
    return Locator::Filter<IServicePoint>();
}

void ModelTowTruck::OnEnable() {
    Filter().Add(this);
}

void ModelTowTruck::OnDisable() {
    Filter().Remove(this);
}

STowTruckAbstract* ModelTowTruck::State() const {
    // Null before the first Init and after Remove, which is why callers test the result.
    return Fsm ? Fsm->State() : nullptr;
}

void ModelTowTruck::Init(TowTruckPaths& paths) {
    Paths = &paths;
    HopTarget = nullptr;
    // Destroys the machine kept by the last Remove, so Init must not be called from inside one of
    // that machine's states.
    _retired.reset();
    if (!paths.Check()) {
        Remove();
        return;
    }
    Fsm = std::make_unique<::game::Fsm<ModelTowTruck*, STowTruckAbstract>>(
        this, std::make_unique<STowTruckEnter>());
    ICarSpawner* spawner = Locator::Resolve<ICarSpawner>();
    ModelCar* car = spawner ? spawner->SpawnRandom() : nullptr;
    // Nothing to bring (no spawner, or it could not make the car; it said why): no trip.
    if (!car) {
        Remove();
        return;
    }
    Content = car;
    car->Init();
    bool paintHere = false;
    for (IServicePoint* point : ServicePoints().Items())
        paintHere = paintHere || point->ServiceType() == ServiceType::Paint;
    // Where nobody paints, cars come freshly painted at their old price.
    if (!paintHere && car->NeedService(ServiceType::Paint)) car->FinishService(ServiceType::Paint, 0);
    HoldCar();
}

void ModelTowTruck::LateTick() {
    if (STowTruckAbstract* state = State()) state->LateTick();
}

void ModelTowTruck::HoldCar() {
    ModelCar* car = Content.Get();
    if (!car) return;
    const engine::Transform& bed = carAnchor.Get() ? carAnchor->GetTransform() : GetTransform();
    car->GetTransform().SetPositionAndRotation(bed.Position(), bed.Rotation());
}

void ModelTowTruck::Evaluate(const engine::SplinePath& path, float t) {
    glm::vec3 position, tangent, up;
    path.Evaluate(glm::clamp(t, 0.0f, 1.0f), &position, &tangent, &up);
    // The limit is on the squared length: 1e-10 means a tangent shorter than 0.00001. Normalising
    // that would give a meaningless direction, so the truck then keeps its rotation.
    if (glm::dot(tangent, tangent) > 1e-10f)
        GetTransform().SetPositionAndRotation(position, engine::LookRotation(glm::normalize(tangent), up));
    else
        GetTransform().SetPosition(position);
}

ModelParkingPointUsed* ModelTowTruck::NearestEmptySpot() const {
    ModelParkingPointUsed* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const glm::vec3 me = GetTransform().Position();
    for (ModelParkingPointUsed* spot : ModelParkingPointUsed::Filter().Items()) {
        // Two separate tests: IsEmpty looks at the spot's Content, CarStandsOn at where cars
        // really are. A spot can pass the first and still have a car on it.
        if (!spot->IsEmpty() || CarStandsOn(*spot)) continue;
        bool taken = false;
        // A spot's Content stays empty during the 0.3 seconds of a hop. HopTarget reserves it
        // meanwhile; without this check two trucks could send their cars to the same spot.
        for (ModelTowTruck* other : Filter().Items())
            taken = taken || (other != this && other->HopTarget.Get() == spot);
        if (taken) continue;
        // The filter's order is newest first, so a later one in that order sits earlier here:
        // on a tie, the one found first in this walk wins.
        const float d = Helper::SqrDistance(me, spot->GetTransform().Position());
        // Comparing squared distances gives the same order as real ones. The strict comparison
        // keeps the earlier spot on a tie.
        if (d < bestDistance) {
            best = spot;
            bestDistance = d;
        }
    }
    return best;
}

bool ModelTowTruck::CarStandsOn(const ModelParkingPointUsed& spot) const {
    const glm::vec3 at = spot.GetTransform().Position();
    // The truck's own car, on the bed or in the air, is left out. With the bed 2 units from a
    // spot, it would lie within the 2.5 limit and rule out the very spot the truck wants to use.
    for (ModelCar* car : ModelCar::Filter().Items())
        if (car != Content.Get() && car != _hopCar.Get() &&
            Helper::WithinRadius(car->GetTransform().Position(), at, kSpotClearance))
            return true;
    return false;
}

bool ModelTowTruck::Blocked(bool sides) const {
    const engine::Transform& t = GetTransform();
    const glm::vec3 from = t.Position() + t.Up() * kRayHeight;
    const glm::vec3 ahead = t.Forward();
    // Static, so each mask is looked up once, on the first call, and shared by all trucks.
    static const engine::LayerMask trucks = engine::LayerMask::GetMask("TowTruck");
    static const engine::LayerMask player = engine::LayerMask::GetMask("Player");
    if (engine::Physics::Raycast(from, ahead, nullptr, kRayLength, trucks)) return true;
    if (engine::Physics::Raycast(from, ahead, nullptr, kRayLength, player)) return true;
    if (!sides) return false;
    // The side rays run parallel to the centre one and look for the player only; other trucks are
    // looked for just from the centre.
    return engine::Physics::Raycast(from + t.Right(), ahead, nullptr, kRayLength, player) ||
           engine::Physics::Raycast(from - t.Right(), ahead, nullptr, kRayLength, player);
}

bool ModelTowTruck::StartHop() {
    // Must run while the car is still in Content, since CarStandsOn recognises the truck's own car
    // by it.
    ModelParkingPointUsed* spot = NearestEmptySpot();
    ModelCar* car = Content.Get();
    if (!spot || !car) return false;
    HopTarget = spot;
    Content = nullptr;
    _hopCar = car;
    // The starting pose is captured once. Each step blends from it to the spot, so progress
    // depends on the tween's time and not on where the previous step left the car.
    const glm::vec3 fromPosition = car->GetTransform().Position();
    const glm::quat fromRotation = car->GetTransform().Rotation();
    _hop.Clear();
    _hop = EZ::Spawn();
    _hop.Tween(kHopSeconds,
               [self = engine::Ref<ModelTowTruck>(this), ref = engine::Ref<ModelCar>(car),
                to = engine::Ref<ModelParkingPointUsed>(spot), fromPosition, fromRotation](EZData d) {
                   ModelTowTruck* truck = self.Get();
                   ModelCar* c = ref.Get();
                   ModelParkingPointUsed* target = to.Get();
                   // The truck or the car has left play (their level went): nothing lands.
                   if (!truck || !InPlay(c) || truck->_hopCar.Get() != c) return;
                   if (target) {
                       const engine::Transform& at = target->GetTransform();
                       c->GetTransform().SetPositionAndRotation(
                           Helper::LerpParabolic(fromPosition, at.Position(), d.Linear, kHopHeight),
                           glm::slerp(fromRotation, at.Rotation(), glm::clamp(d.Linear, 0.0f, 1.0f)));
                   }
                   // The target may be null by now; EndHop handles that by putting the car back on
                   // the bed.
                   if (d.Linear >= 1.0f) truck->EndHop(target);
               });
    return true;
}

ModelCar* ModelTowTruck::HoppingCar() const {
    return _hopCar.Get();
}

void ModelTowTruck::EndHop(ModelParkingPointUsed* spot) {
    ModelCar* car = _hopCar.Get();
    // Both are cleared before the outcome is decided, so whichever way it goes the spot is no
    // longer reserved and the hop no longer owns the car.
    _hopCar = nullptr;
    HopTarget = nullptr;
    if (!car) return;
    // Someone else's car got there first, or the spot went: the car goes back on the bed and the
    // truck waits for another spot.
    if (!spot || !spot->IsEmpty() || !spot->GetObject().ActiveInHierarchy()) {
        // Content comes first because HoldCar places whatever car it finds there.
        Content = car;
        HoldCar();
        if (STowTruckAbstract* state = State()) state->ChangeState(std::make_unique<STowTruckEnter>(1.0f));
        return;
    }
    // Listeners run before the spot gets the car, so during this call the spot's Content is still
    // empty.
    car->OnDrop.Invoke();
    spot->Content = car;
    if (STowTruckAbstract* state = State()) state->ChangeState<STowTruckExit>();
}

void ModelTowTruck::Remove() {
    // Stopped first, so that no later step moves or lands a car that is being removed here.
    _hop.Clear();
    // Remove may be called from inside a state of this machine, and destroying it then would free
    // the object whose code is running. It is parked in _retired until the next Init. The test
    // matters on a repeated call: resetting with a null Fsm would destroy the parked machine
    // early.
    if (Fsm) _retired.reset(Fsm.release());
    if (ModelCar* car = Content.Get(); InPlay(car)) car->Remove();
    if (ModelCar* car = _hopCar.Get(); InPlay(car)) car->Remove();
    _hopCar = nullptr;
    Content = nullptr;
    HopTarget = nullptr;
    Paths = nullptr;
    // A truck that is already inactive stops here, so a second call does not return it to the pool
    // again.
    if (!GetObject().ActiveSelf()) return;
    // Only a truck parented to the pool's holder goes back to the pool; any other is just switched
    // off.
    PrefabPool<ModelTowTruck>* pool = Pool;
    if (pool && GetObject().Parent() == pool->Holder())
        pool->Remove(this);
    else
        GetObject().SetActive(false);
}

} // namespace game
