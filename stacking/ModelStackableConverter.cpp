/*
 * Runs a small production line in one tick: take a source in, hand a result out, convert, then
 * refresh CanInteract. Queued sources exist only as a number, since the item itself is removed on
 * intake, while results are real items added and taken at the back of a list. One tick moves at
 * most one item through each step. Intake and conversion both pause while the level's target kind
 * cannot be made.
 */
#include "stacking/ModelStackableConverter.h"

#include <span>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/IPlayer.h"
#include "stacking/IStackableSpawner.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::ModelStackableConverter)

namespace game {

namespace {
constexpr float kIntakeArc = 1.0f;
// Room for a tall output column before the list grows.
constexpr size_t kResultReserved = 16;
} // namespace

void ModelStackableConverter::Describe(engine::TypeBuilder<ModelStackableConverter>& t) {
    t.Base<ALevelNodeContent<StackableConverterLevelData>>()
        .Field("radius", &ModelStackableConverter::radius)
        .AtLeast(0)
        .Field("capacity", &ModelStackableConverter::capacity)
        .AtLeast(0)
        .Field("unstackAnchor", &ModelStackableConverter::unstackAnchor)
        .Field("unstackStep", &ModelStackableConverter::unstackStep)
        .Field("sourceId", &ModelStackableConverter::sourceId)
        .Field("interactionPoint", &ModelStackableConverter::interactionPoint)
        .Member("QueueCount", &ModelStackableConverter::QueueCount)
        .Member("IsWork", &ModelStackableConverter::IsWork)
        .Member("CanInteract", &ModelStackableConverter::CanInteract);
}

::game::Filter<ModelStackableConverter>& ModelStackableConverter::Filter() {
    return Locator::Filter<ModelStackableConverter>();
}

void ModelStackableConverter::OnCreate() {
    _result.reserve(kResultReserved);
}

void ModelStackableConverter::OnEnable() {
    Filter().Add(this);
}

void ModelStackableConverter::OnDisable() {
    Filter().Remove(this);
}

void ModelStackableConverter::OnDestroy() {
    // No events: the views below may be gone already.
    for (const auto& ref : _result)
        if (Stackable* item = ref.Get()) item->Remove();
    _result.clear();
}

void ModelStackableConverter::Clear() {
    for (const auto& ref : _result)
        if (Stackable* item = ref.Get()) item->Remove();
    _result.clear();
    // A half-finished conversion is dropped as well, so the next source gets its full conversion
    // time.
    _timer = 0.0f;
    SetQueue(0);
}

// Keeps IsWork equal to QueueCount > 0, so change the count only through here. The count is
// written first, so whoever reacts to IsWork already reads the new number.
void ModelStackableConverter::SetQueue(int count) {
    QueueCount.SetValue(count);
    IsWork.SetValue(count > 0);
}

bool ModelStackableConverter::CanProduce() {
    return _target.Check(*this, Level(), levels.size(), LevelData().targetId);
}

void ModelStackableConverter::TickUpdate() {
    // The order matters: a source taken in now already counts for TickProcess, while an item made
    // in this tick can be picked up in the next one at the earliest.
    TickTopup();
    TickWithdraw();
    TickProcess();
    TickTrigger();
}

void ModelStackableConverter::TickTopup() {
    // Without a kind to make, sources taken in would only be lost.
    if (QueueCount.Value() >= capacity || !CanProduce()) return;
    const glm::vec3 at = StationUtil::Point(interactionPoint, *this).Position();
    for (StackComponent* carrier : StackComponent::Filter()) {
        if (!Helper::WithinRadius(at, carrier->GetTransform().Position(), radius)) continue;
        Stackable* item = nullptr;
        if (!carrier->TryPeek(sourceId, item)) continue;
        item->TweenRemove(GetTransform().Position(), kIntakeArc);
        SetQueue(QueueCount.Value() + 1);
        // One source per tick, from the first carrier in filter order that offers one.
        return;
    }
}

void ModelStackableConverter::TickWithdraw() {
    if (_result.empty()) return;
    Stackable* top = _result.back().Get();
    // The item was destroyed elsewhere. Its entry is dropped and the tick ends, so the item below
    // gets its turn in the next tick.
    if (!top) {
        _result.pop_back();
        return;
    }
    const glm::vec3 at = StationUtil::Point(interactionPoint, *this).Position();
    for (StackComponent* carrier : StackComponent::Filter()) {
        if (!Helper::WithinRadius(at, carrier->GetTransform().Position(), radius)) continue;
        // If this carrier does not take the item, the next one in reach is tried, and the entry
        // stays until Pick succeeds.
        if (carrier->Pick(*top)) {
            _result.pop_back();
            return;
        }
    }
}

void ModelStackableConverter::TickProcess() {
    if (QueueCount.Value() <= 0 || !CanProduce()) return;
    const StackableConverterLevelData data = LevelData();
    _timer += engine::Time::Get().DeltaTime();
    if (_timer < data.conversionTime) return;
    // Time beyond conversionTime is not carried over: with 2.0 s and frames of 0.3 s, the item
    // appears at 2.1 s and the next count starts from 0.
    _timer = 0.0f;
    SetQueue(QueueCount.Value() - 1);
    Stackable& item = Locator::Resolve<IStackableSpawner>()->Spawn(data.targetId);
    const engine::Transform& anchor = StationUtil::Point(unstackAnchor, *this);
    // The size is read before the new item is appended, so the first one lies on the anchor
    // itself; with three results and a step of 0.5 the next lies 1.5 above it.
    item.Init(anchor.Position() + anchor.Up() * unstackStep * float(_result.size()));
    item.GetTransform().SetRotation(anchor.Rotation());
    _result.emplace_back(&item);
}

void ModelStackableConverter::TickTrigger() {
    IPlayer* player = Locator::Resolve<IPlayer>();
    // Neither the player's distance nor the room left in the queue is considered here.
    CanInteract.SetValue(!_result.empty() ||
                         (player && player->HaveStackable(std::span<const StackableId>(&sourceId, 1))));
}

} // namespace game
