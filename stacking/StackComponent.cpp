/*
 * Keeps a carrier's column of items together with the weight and slots promised to items still
 * flying towards it. Pick checks the rules, makes the reservation and starts a flight whose last
 * step calls Land, which turns the reservation into a carried entry. TryPeek, Unstack,
 * SetRequirements and Clear take entries out again. _stack holds the order, while _items holds the
 * smoothed position shown for each index, which TickLateUpdate pulls towards the carrier's current
 * pose.
 */
#include "stacking/StackComponent.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "stacking/ICamera.h"
#include "stacking/ISound.h"
#include "stacking/IToastSystem.h"
#include "stacking/IVibration.h"
#include "stacking/Stackable.h"
#include "stacking/UnstackPoint.h"

GS_REGISTER_TYPE(game::StackComponent)

namespace game {

namespace {
constexpr float kPickSeconds = 0.3f;
constexpr float kPickArc = 2.0f;
constexpr float kUnstackArc = 1.0f;
// Column smoothing: a slot moves dt * kFollow / (e + height + 1) of the way to its place, so
// higher items follow more slowly and the tower sways behind a walking carrier.
constexpr float kFollow = 30.0f;
// An off-screen column is moved on every kOffScreenEvery-th frame only.
constexpr uint64_t kOffScreenEvery = 8;

// Normalised linear interpolation along the shorter arc.
glm::quat Nlerp(const glm::quat& a, glm::quat b, float t) {
    // q and -q are the same rotation. A negative dot product means the blend would take the long
    // way round, and for nearly opposite values pass close to zero length, which cannot be
    // normalised.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(a * (1.0f - t) + b * t);
}
} // namespace

StackComponent::StackComponent() {
    for (const auto& [id, name] : engine::EnumEntries<StackableId>())
        _allowed.push_back(id);
}

void StackComponent::Describe(engine::TypeBuilder<StackComponent>& t) {
    t.Field("vibrate", &StackComponent::vibrate)
        .Field("feedback", &StackComponent::feedback)
        .Field("ignoreCooldown", &StackComponent::ignoreCooldown)
        .Field("capacity", &StackComponent::capacity)
        .AtLeast(0);
}

::game::Filter<StackComponent>& StackComponent::Filter() {
    return Locator::Filter<StackComponent>();
}

// Room for a full column up front, so landing never allocates.
void StackComponent::OnCreate() {
    _stack.reserve(kSlots);
}

void StackComponent::OnEnable() {
    Filter().Add(this);
}

void StackComponent::OnDisable() {
    Filter().Remove(this);
}

bool StackComponent::Accepts(StackableId id) const {
    return std::find(_allowed.begin(), _allowed.end(), id) != _allowed.end();
}

int StackComponent::CalculateWeight() const {
    // Starting from the flying weight keeps several picks in a row from overfilling the stack:
    // with capacity 4, two carried items and one in flight, all of weight 1, give 3 and leave room
    // for one more.
    int weight = _pending;
    for (const auto& ref : _stack)
        if (const Stackable* item = ref.Get()) weight += item->Weight;
    return weight;
}

// Items in flight add no height. With two carried items of 0.5, a third of 0.5 flies to 1.5 above
// the base; its place in the column is 1.0, so it sinks by its own height after landing.
glm::vec3 StackComponent::TopPoint(float resHeight) const {
    float heights = resHeight;
    for (const auto& ref : _stack)
        if (const Stackable* item = ref.Get()) heights += item->height;
    const engine::Transform& t = GetTransform();
    return t.Position() + t.Up() * heights;
}

int StackComponent::CountTyped(StackableId id) const {
    int n = 0;
    for (const auto& ref : _stack)
        if (const Stackable* item = ref.Get(); item && item->Id == id) ++n;
    return n;
}

bool StackComponent::HaveAny(std::span<const StackableId> acceptable) const {
    for (const auto& ref : _stack)
        if (const Stackable* item = ref.Get())
            if (std::find(acceptable.begin(), acceptable.end(), item->Id) != acceptable.end()) return true;
    return false;
}

// The overshoot is dropped on success: with a cooldown of 0.1 and steps of 0.04, the third call
// reaches 0.12, answers true and restarts from 0, not from 0.02.
bool StackComponent::Ready(float cooldown) {
    if (ignoreCooldown) return true;
    _timeout += engine::Time::Get().DeltaTime();
    if (_timeout < cooldown) return false;
    _timeout = 0.0f;
    return true;
}

bool StackComponent::Pick(Stackable& res) {
    // The kind rule looks at carried items only: two kinds may be on their way into an empty stack.
    if (!_stack.empty() && CountTyped(res.Id) == 0) return false;
    if (res.Weight + CalculateWeight() > capacity) return false;
    if (!Accepts(res.Id)) return false;
    if (!res.Ready) return false;
    // Weight 0 items or a huge capacity must still not run past the last slot.
    if (Count() + _flying >= kSlots) return false;

    // All refusals lie above this line, so a refused item and the stack's counters stay untouched.
    // Clearing Ready first keeps any other stack from picking the item during its flight.
    res.Ready = false;
    const engine::Transform& from = res.GetTransform();
    res._from = from.Position();
    res._fromRot = from.Rotation();
    // Where the top is now; the column pulls the item into place once it has landed.
    res._to = TopPoint(res.height);
    res._toRot = GetTransform().Rotation();
    // Reserves weight and a slot until Land gives them back or Clear zeroes both counters.
    _pending += res.Weight;
    ++_flying;

    EZ& tween = res._tween;
    tween.Clear();
    if (!tween) tween = EZ::Spawn();
    // The flight holds the stack by reference handle and remembers the clear count at take-off.
    // Its end point is fixed now, so it does not follow a carrier that walks on.
    tween.Tween(kPickSeconds, [stack = engine::Ref<StackComponent>(this), self = engine::Ref<Stackable>(&res),
                               clears = _clears.Get()](EZData d) {
        Stackable& item = *self;
        // Position uses p squared and rotation plain p: halfway through, the item is a quarter
        // along its path but has made half its turn.
        const float p = d.Linear;
        engine::Transform& t = item.GetTransform();
        t.SetPositionAndRotation(Helper::LerpParabolic(item._from, item._to, p * p, kPickArc),
                                 Nlerp(item._fromRot, item._toRot, p));
        t.SetLocalScale(glm::vec3(d.BackOut()));
        if (p < 1.0f) return;
        // Clear has already zeroed _pending and _flying, so landing a flight from before it would
        // push both below zero.
        StackComponent* target = stack.Get();
        // The stack was cleared or destroyed meanwhile: the item has nowhere to go.
        if (!target || target->_clears != clears)
            item.Remove();
        else
            target->Land(item);
    });
    return true;
}

void StackComponent::Land(Stackable& res) {
    // The weight moves from pending to carried, leaving CalculateWeight the same before and after
    // a landing.
    _pending -= res.Weight;
    --_flying;
    // Must come before emplace_back, while size() is still the new item's index. Starting the slot
    // at the flight's end point avoids a jump. Pick's limit keeps the index in range: 298 carried
    // and 1 flying admit one more, which lands at index 299 at the latest.
    _items[_stack.size()] = res._to;
    _stack.emplace_back(&res);
    Pulse();
    if (feedback) {
        if (ISound* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::Pick);
        // Full: nothing more fits, not even the lightest item (weight 1).
        if (_flying == 0 && !HaveSpace(1))
            if (IToastSystem* toasts = Locator::Resolve<IToastSystem>())
                toasts->Emit(TopPoint(0.3f), "MAX", engine::Rgb(0xFF5252), 0.6f);
    }
    OnUpdate.Invoke(_stack);
}

bool StackComponent::TryPeek(StackableId need, Stackable*& result) {
    result = nullptr;
    for (auto it = _stack.begin(); it != _stack.end(); ++it) {
        Stackable* item = it->Get();
        if (!item || item->Id != need) continue;
        // The erase invalidates the iterator, so the item pointer is read before it and the loop
        // is left afterwards. Items above move down one index and take over the slot positions
        // there.
        _stack.erase(it);
        result = item;
        if (feedback)
            if (ISound* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::Drop);
        OnUpdate.Invoke(_stack);
        return true;
    }
    return false;
}

void StackComponent::SetRequirements(std::span<const StackableId> resource) {
    _allowed.assign(resource.begin(), resource.end());
    // The index advances only past a kept item, because an erase brings the next one to the same
    // index. Empty references are dropped as well.
    for (size_t i = 0; i < _stack.size();) {
        Stackable* item = _stack[i].Get();
        if (item && Accepts(item->Id)) {
            ++i;
            continue;
        }
        if (item) item->Remove();
        _stack.erase(_stack.begin() + std::ptrdiff_t(i));
    }
}

void StackComponent::Clear() {
    while (!_stack.empty()) {
        if (Stackable* item = _stack.back().Get()) item->Remove();
        _stack.pop_back();
    }
    _pending = 0;
    _flying = 0;
    ++_clears;
}

void StackComponent::Unstack(UnstackPoint& point) {
    // The order of Needs decides before the order in the column: if Water is needed before Paint
    // and the column holds Paint, Water, Water from the bottom, the lower Water leaves.
    for (const StackableId need : point.Needs) {
        for (auto it = _stack.begin(); it != _stack.end(); ++it) {
            Stackable* item = it->Get();
            if (!item || item->Id != need) continue;
            _stack.erase(it);
            // Raised after the erase, so a listener already sees the list without the item. The
            // method returns without touching either loop again, so changes made by listeners to
            // the list or to Needs do not disturb them.
            point.OnUnstack.Invoke(need);
            item->TweenRemove(point.GetTransform().Position(), kUnstackArc);
            Pulse();
            if (feedback)
                if (ISound* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::Drop);
            OnUpdate.Invoke(_stack);
            return;
        }
    }
}

// There is no cooldown here: each point in reach may take one item per frame, so two points
// needing the carried kind take two in one frame.
void StackComponent::TickUpdate() {
    for (UnstackPoint* point : UnstackPoint::Filter())
        if (Helper::WithinRadius(*this, *point, point->radius)) Unstack(*point);
}

void StackComponent::TickLateUpdate() {
    const engine::Transform& t = GetTransform();
    // Frames whose count divides by eight skip the visibility test and always move the column;
    // without a camera, every frame does.
    if (engine::Time::Get().FrameCount() % kOffScreenEvery != 0)
        if (ICamera* camera = Locator::Resolve<ICamera>(); camera && camera->CantSee(t)) return;

    const glm::vec3 base = t.Position();
    const glm::vec3 up = t.Up();
    const glm::quat rot = t.Rotation();
    const float dt = LoopUtil::Delta();
    float e = 0.0f;
    for (size_t i = 0; i < _stack.size(); ++i) {
        Stackable* item = _stack[i].Get();
        if (!item) continue;
        // With dt 0.02 and height 0.5, the bottom item covers 0.6 / 1.5 = 0.4 of its remaining
        // way, and one with 2.0 below it 0.6 / 3.5, about 0.17. At dt 0.1 the bottom value would
        // be 2, and the clamp to 1 stops it from overshooting.
        const float f = std::clamp(dt * kFollow / (e + item->height + 1.0f), 0.0f, 1.0f);
        glm::vec3& slot = _items[i];
        slot += (base + up * e - slot) * f;
        item->GetTransform().SetPositionAndRotation(slot, rot);
        // Added after placing, so an item sits at the summed heights of those below it.
        e += item->height;
    }
}

void StackComponent::Pulse() const {
    if (!vibrate) return;
    if (IVibration* vibration = Locator::Resolve<IVibration>()) vibration->Light();
}

} // namespace game
