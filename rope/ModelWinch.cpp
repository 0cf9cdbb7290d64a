/*
 * Runs the winch as a sequence of states read from _car and the rope: pick-up by a carrier,
 * hook-up to a parked car, dragging, then a short slide onto the conveyor. The rope's anchor moves
 * from winch to carrier to car as the steps pass. HandOver empties _car and leaves the rest to a
 * tween, whose last step pushes the car onto the conveyor and retracts the rope. Rope and hold
 * area are looked up on first use and cached.
 */
#include "rope/ModelWinch.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointUsed.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "rope/ModelNodedRope.h"
#include "rope/RopeHolderComponent.h"

GS_REGISTER_TYPE(game::ModelWinch)

namespace game {

namespace {
constexpr float kHandOverSeconds = 0.3f;
// The blocking test: a ray this high above the car, this long, towards the winch.
constexpr float kRayHeight = 1.0f;
constexpr float kRayLength = 5.0f;

// The turn from `from` towards `to` by the share t of the angle between them.
glm::vec3 TurnTowards(const glm::vec3& from, const glm::vec3& to, float t) {
    const float a = glm::length(from), b = glm::length(to);
    // A vector this short has no usable direction and dividing by its length would blow up, so the
    // two are blended linearly instead.
    if (a < 1e-6f || b < 1e-6f) return from + (to - from) * t;
    const glm::vec3 u = from / a, v = to / b;
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN;
    // the clamp prevents that.
    const float angle = std::acos(std::clamp(glm::dot(u, v), -1.0f, 1.0f));
    if (angle < 1e-4f) return glm::mix(from, to, t);
    glm::vec3 axis = glm::cross(u, v);
    // Opposite directions: any axis square to them will do; the ground's up first.
    if (glm::length(axis) < 1e-6f) axis = std::abs(u.y) < 0.99f ? glm::cross(u, glm::vec3(0, 1, 0)) : glm::vec3(1, 0, 0);
    // Turns the unit vector and scales it to the blended length. With 90 degrees between the
    // vectors and t = 0.02, the result is turned by 1.8 degrees.
    return glm::rotate(u, angle * t, glm::normalize(axis)) * glm::mix(a, b, t);
}
} // namespace

void ModelWinch::Describe(engine::TypeBuilder<ModelWinch>& t) {
    t.Base<ALevelNodeContent<WinchLevelData>>()
        .Field("pickRadius", &ModelWinch::pickRadius)
        .AtLeast(0)
        .Field("winchPresize", &ModelWinch::winchPresize)
        .AtLeast(0)
        .Field("Conveyor", &ModelWinch::Conveyor);
}

void ModelWinch::OnCreate() {
    // Makes this winch the one that ModelWorkerWinch resolves when its own Winch field is unset.
    Locator::Single<ModelWinch>().Attach(this);
}

void ModelWinch::OnDestroy() {
    // A car still sliding on stays where it is; the unload puts it back in its pool.
    _handOver.Clear();
    Locator::Single<ModelWinch>().Detach(this);
}

ModelNodedRope* ModelWinch::Rope() {
    if (!_rope.IsSet()) _rope = engine::Ref<ModelNodedRope>(GetComponentInChildren<ModelNodedRope>(true));
    return _rope.Get();
}

engine::Collider* ModelWinch::HoldArea() {
    if (!_holdArea.IsSet()) _holdArea = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
    return _holdArea.Get();
}

void ModelWinch::OnLateUpdate() {
    ModelNodedRope* rope = Rope();
    if (!rope) {
        // Logged once per winch, as this branch would otherwise repeat the message every late
        // frame.
        if (!_reported) engine::LogError("ModelWinch on '" + GetObject().Name() + "': no ModelNodedRope on it or below it");
        _reported = true;
        return;
    }
    // IsSet tells that a car was hooked, even if it no longer exists; Get then tells whether it is
    // still there.
    if (_car.IsSet()) {
        ModelCar* car = _car.Get();
        // The car went back to its pool (or was destroyed) while being dragged: let go of it.
        if (!car || !car->IsActiveAndEnabled()) {
            _car = engine::Ref<ModelCar>();
            rope->Detach();
            return;
        }
        Drag(*car);
    } else if (rope->IsAttached()) {
        WaitForHookUp(*rope);
    } else {
        WaitForPickUp(*rope);
    }
}

void ModelWinch::WaitForPickUp(ModelNodedRope& rope) {
    engine::Rigidbody* tail = rope.Tail();
    if (!tail) return;
    const glm::vec3 end = tail->GetTransform().Position();
    for (RopeHolderComponent* holder : RopeHolderComponent::Filter()) {
        // Squared distances avoid a square root: a radius of 2 compares against 4. The first
        // carrier in range wins, not the nearest.
        if (Helper::SqrDistance(end, holder->Transform().Position()) > pickRadius * pickRadius) continue;
        _holder = engine::Ref<RopeHolderComponent>(holder);
        rope.Attach(holder->Transform());
        holder->Attach(rope);
        return;
    }
}

void ModelWinch::WaitForHookUp(ModelNodedRope& rope) {
    engine::Rigidbody* tail = rope.Tail();
    if (!tail) return;
    const glm::vec3 p = tail->GetTransform().Position();
    engine::Collider* area = HoldArea();
    // Without a collider the rope may be carried anywhere. With one, leaving its bounds retracts
    // the rope, and the carrier is not told here; ModelWorkerWinch lets go of a stowed rope by
    // itself in GetTarget.
    if (area && !area->WorldBounds().Contains(p)) {
        rope.Detach();
        return;
    }
    for (ModelParkingPointUsed* spot : ModelParkingPointUsed::Filter()) {
        if (spot->IsEmpty()) continue;
        const float r = spot->ropeAttachRadius;
        if (Helper::SqrDistance(p, spot->GetTransform().Position()) > r * r) continue;
        ModelCar& car = *spot->Content.Get();
        // The car is stored before the spot is emptied, and OnStop fires while the spot still
        // holds it. From the next late frame on, Drag runs instead of this search.
        _car = engine::Ref<ModelCar>(&car);
        car.OnStop.Invoke();
        spot->Content = engine::Ref<ModelCar>();
        // The carrier releases the rope before it is attached to the car, so from here the tail
        // follows the car.
        if (RopeHolderComponent* holder = _holder.Get()) holder->Detach(rope);
        engine::Object* anchor = car.ropeAnchor.Get();
        rope.Attach(anchor ? anchor->GetTransform() : car.GetTransform());
        return;
    }
}

void ModelWinch::Drag(ModelCar& car) {
    ModelConveyor* conveyor = Conveyor.Get();
    // With no conveyor the car stays hooked and does not move.
    if (!conveyor) return;
    engine::Transform& t = car.GetTransform();
    const glm::vec3 c = t.Position();
    const glm::vec3 w = GetTransform().Position();
    const glm::vec3 toWinch = w - c;
    if (engine::Physics::Raycast(c + glm::vec3(0, kRayHeight, 0), toWinch, nullptr, kRayLength,
                                 engine::LayerMask::GetMask("Cars")))
        return; // another car is in the way
    const float length = glm::length(toWinch);
    // A car standing on the winch gets a zero direction instead of a division by zero, so it does
    // not move this frame.
    const glm::vec3 d = length < 0.00001f ? glm::vec3(0.0f) : toWinch / length;
    const float dt = engine::Time::Get().DeltaTime();
    // The frame time serves as the share of the angle to turn: at 0.02 s the car turns by 2% of
    // what is left, so it eases towards the winch.
    const glm::vec3 forward = TurnTowards(t.Forward(), d, dt);
    if (glm::length(forward) > 1e-5f) t.SetForward(forward);
    t.SetPosition(c + d * float(LevelData().dragSpeed) * dt);
    // Only z counts, whatever the x offset. With a winchPresize of 3 and the conveyor at z = 10, a
    // car at z = 14 is dragged on and one at z = 12 is handed over.
    if (std::abs(t.Position().z - conveyor->Transform().Position().z) > winchPresize) return;
    HandOver(car, *conveyor);
}

void ModelWinch::HandOver(ModelCar& car, ModelConveyor& conveyor) {
    const glm::vec3 at = conveyor.Transform().Position();
    // The car keeps its own x and takes y and z from the conveyor, so it slides squarely onto the
    // line.
    const glm::vec3 target(car.GetTransform().Position().x, at.y, at.z);
    // The rope stays attached until the tween ends, so with _car empty the late frames in between
    // run WaitForHookUp.
    _car = engine::Ref<ModelCar>();
    // The winch is free at once; a hand-over still sliding finishes first.
    _handOver.Forward();
    // The closing step uses this, which is why OnDestroy clears the tween.
    _handOver = EZ::Spawn();
    engine::Ref<ModelCar> ref(&car);
    engine::Ref<ModelConveyor> line(&conveyor);
    _handOver
        .Tween(kHandOverSeconds,
               [ref, line, target](EZData d) {
                   engine::Transform& t = ref->GetTransform();
                   const glm::quat from = t.Rotation();
                   glm::quat to = line->Transform().Rotation();
                   if (glm::dot(from, to) < 0.0f) to = -to; // the short way round
                   // Unclamped, as the progress runs; the last frame lands exactly below.
                   t.SetRotation(glm::normalize(from + (to - from) * d.Linear));
                   // Blends from the current position, not the starting one, so the car closes in
                   // faster than the progress alone suggests: at 0.5 it covers half of what is
                   // left.
                   t.SetPosition(glm::mix(t.Position(), target, std::clamp(d.Linear, 0.0f, 1.0f)));
               })
        .Call([this, ref, line, target](EZData) {
            engine::Transform& t = ref->GetTransform();
            // Sets the exact pose before Push, so the conveyor receives the car already in line.
            t.SetRotation(line->Transform().Rotation());
            t.SetPosition(target);
            line->Push(*ref);
            if (ModelNodedRope* rope = Rope()) rope->Detach();
        });
}

} // namespace game
