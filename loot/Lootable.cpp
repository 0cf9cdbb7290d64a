/*
 * Carries one pooled note through its flights and keeps the filter of lying loot in step with
 * them. Loot, Hop and Fly, and RemoveIfCulled for a note out of sight, take the note out of the
 * filter and start a tween whose callback moves or scales it. The step that sees Linear reach 1
 * ends the flight: a hop normally enters the note in the filter, the others return it to its pool.
 * The flights share one tween and the same position fields, so a new flight replaces the running
 * one.
 */
#include "loot/Lootable.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "loot/LootableDefinition.h"
#include "loot/LooterComponent.h"
#include "stacking/ICamera.h"
#include "stacking/IVibration.h"

GS_REGISTER_TYPE(game::Lootable)

namespace game {

namespace {

constexpr float kFlightTime = 0.3f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// A rotation drawn uniformly from all rotations (Shoemake's method).
glm::quat RandomRotation() {
    const float u1 = engine::Random::Value();
    const float u2 = engine::Random::Value() * glm::two_pi<float>();
    const float u3 = engine::Random::Value() * glm::two_pi<float>();
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    // glm takes w first. Since a² + b² = 1, the length is already 1 up to rounding: u1 = 0.25
    // gives b = 0.5 and a ≈ 0.866.
    return glm::normalize(glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

} // namespace

unsigned Lootable::s_unloads = 0;

Filter<Lootable>& Lootable::Filter() {
    return Locator::Filter<Lootable>();
}

void Lootable::RemoveDropped() {
    // Counted even when nothing is lying. A hop begun at count 3 that lands at count 4 sees the
    // difference and goes to the pool instead of lying in the next level.
    ++s_unloads;
    for (Lootable* lootable : Filter())
        lootable->Remove();
}

bool Lootable::IsLying() const {
    return Filter().Contains(const_cast<Lootable*>(this));
}

void Lootable::Init(const LootableDefinition& definition) {
    Definition = &definition;
    engine::Transform& t = GetTransform();
    // A reused note can still have scale 0 from the end of Shrink or FlyIn, and the rotation of
    // its last flight.
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

EZ& Lootable::Motion() {
    // Ends the old flight first, so that two tweens never write to the same transform.
    _motion.Clear();
    _motion = EZ::Spawn();
    return _motion;
}

void Lootable::OnDisable() {
    _motion.Clear();
    _looter.Reset();
    Filter().Remove(this);
}

void Lootable::SetScale(float s) {
    GetTransform().SetLocalScale(glm::vec3(s));
}

void Lootable::Remove() {
    // Needed besides the one in OnDisable: a note without a Definition goes to no pool and would
    // otherwise stay collectable.
    Filter().Remove(this);
    if (Definition) Definition->Remove(*this);
}

void Lootable::Tick(LooterComponent& looter) {
    if (Helper::WithinRadius(*this, looter, looter.lootDistance)) Loot(looter);
}

void Lootable::Loot(LooterComponent& looter) {
    // Out of the lying loot at once, so it cannot be collected twice.
    Filter().Remove(this);
    _from = GetTransform().Position();
    _to = looter.GetTransform().Position() + kUp;
    _looter = &looter;
    engine::Ref<Lootable> self(this);
    Motion().Tween(kFlightTime, [self](EZData d) { self->Homing(d); });
}

void Lootable::Homing(const EZData& d) {
    // Follow a walking looter; if it is gone, land where it was last seen.
    LooterComponent* looter = _looter.Get();
    if (looter) _to = looter->GetTransform().Position() + kUp;
    GetTransform().SetPosition(Helper::LerpParabolic(_from, _to, d.Linear, 1.0f));
    SetScale(d.BackOut());
    if (d.Linear < 1.0f) return;
    // Read before Remove, after which the note belongs to the pool and may be reused. OnDisable
    // resets _looter too, but the local pointer keeps its value.
    const LootableDefinition* type = Definition;
    // Back in the pool before the credit, so a failing listener cannot strand the note.
    Remove();
    if (looter && type) looter->Loot(*type);
}

void Lootable::RemoveIfCulled() {
    ICamera* camera = Locator::Resolve<ICamera>();
    if (!camera || !camera->CantSee(GetTransform())) return;
    // While it shrinks, the note can no longer be collected as lying loot.
    Filter().Remove(this);
    engine::Ref<Lootable> self(this);
    Motion().Tween(kFlightTime, [self](EZData d) { self->Shrink(d); });
}

void Lootable::Shrink(const EZData& d) {
    // BackIn dips below 0 at first, so the note swells a little past 1 before it shrinks.
    SetScale(1.0f - d.BackIn());
    if (d.Linear >= 1.0f) Remove();
}

void Lootable::Hop(const glm::vec3& from, const glm::vec3& to) {
    Filter().Remove(this);
    _from = from;
    _to = to;
    _hopEpoch = s_unloads;
    GetTransform().SetPosition(from);
    SetScale(0.0f);
    engine::Ref<Lootable> self(this);
    Motion().Tween(kFlightTime, [self](EZData d) { self->HopStep(d); });
}

void Lootable::HopStep(const EZData& d) {
    GetTransform().SetPosition(Helper::LerpParabolic(_from, _to, d.Linear, 2.0f));
    SetScale(d.BackOut());
    if (d.Linear < 1.0f) return;
    // Dropped in a level that has been unloaded meanwhile.
    if (_hopEpoch != s_unloads)
        Remove();
    else
        Filter().Add(this);
}

void Lootable::Fly(const glm::vec3& start, const glm::vec3& middle, const glm::vec3& end) {
    Filter().Remove(this);
    _from = start;
    _middle = middle;
    _to = end;
    // Three rotations serve two legs: FlyOut turns from the first to the second, FlyIn from the
    // second to the third, so nothing jumps at the middle.
    for (glm::quat& q : _rotations)
        q = RandomRotation();
    GetTransform().SetPositionAndRotation(start, _rotations[0]);
    SetScale(0.0f);
    engine::Ref<Lootable> self(this);
    Motion().Tween(kFlightTime, [self](EZData d) { self->FlyOut(d); }).Tween(kFlightTime, [self](EZData d) {
        self->FlyIn(d);
    });
}

void Lootable::FlyOut(const EZData& d) {
    // The note slows towards the middle while its scale grows evenly: at Linear 0.5, p is 0.75 but
    // the scale is 0.5.
    const float p = d.QuadOut();
    GetTransform().SetPositionAndRotation(Helper::LerpParabolic(_from, _middle, p, 1.0f),
                                          glm::slerp(_rotations[0], _rotations[1], p));
    SetScale(d.Linear);
}

void Lootable::FlyIn(const EZData& d) {
    const float p = d.QuadOut();
    GetTransform().SetPositionAndRotation(Helper::LerpParabolic(_middle, _to, p, 1.0f),
                                          glm::slerp(_rotations[1], _rotations[2], p));
    SetScale(1.0f - d.Linear);
    if (d.Linear < 1.0f) return;
    if (IVibration* vibration = Locator::Resolve<IVibration>()) vibration->Light();
    Remove();
}

} // namespace game
