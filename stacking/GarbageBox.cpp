/*
 * Empties carriers in rounds. A late update takes matching items from the carriers in reach and
 * starts a nudge tween for each. While a nudge is pending the update returns at once, which also
 * leaves CanInteract as it was. Each finished tween calls Throw, which drops the item's entry, and
 * the next round can start once the list is empty.
 */
#include "stacking/GarbageBox.h"

#include <algorithm>
#include <span>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/IPlayer.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::GarbageBox)

namespace game {

namespace {
constexpr float kNudgeSeconds = 0.3f;
constexpr float kNudgeDistance = 0.2f;
constexpr float kThrowArc = 4.0f;
constexpr size_t kNudgesReserved = 8;
} // namespace

GarbageBox::GarbageBox() {
    EnableTicks(engine::Tick::LateUpdate);
}

void GarbageBox::Describe(engine::TypeBuilder<GarbageBox>& t) {
    t.Base<ALevelNodeContent<>>()
        .Field("radius", &GarbageBox::radius)
        .AtLeast(0)
        .Field("sourceIds", &GarbageBox::sourceIds)
        .Field("interactionPoint", &GarbageBox::interactionPoint)
        .Member("CanInteract", &GarbageBox::CanInteract);
}

::game::Filter<GarbageBox>& GarbageBox::Filter() {
    return Locator::Filter<GarbageBox>();
}

void GarbageBox::OnEnable() {
    Filter().Add(this);
}

void GarbageBox::OnDisable() {
    Filter().Remove(this);
}

void GarbageBox::OnCreate() {
    _nudges.reserve(kNudgesReserved);
}

void GarbageBox::OnDestroy() {
    for (Nudge& n : _nudges) {
        // The tween is cleared before its item is removed, because its callback uses the item
        // without a null check.
        n.tween.Clear();
        if (Stackable* item = n.item.Get()) item->Remove();
    }
    _nudges.clear();
}

void GarbageBox::OnLateUpdate() {
    if (InAnim()) return;
    IPlayer* player = Locator::Resolve<IPlayer>();
    // Distance plays no part here: this tells what the player carries, not whether the box is in
    // reach.
    CanInteract.SetValue(player && player->HaveAnyStack() &&
                         player->HaveStackable(std::span<const StackableId>(sourceIds)));
    const glm::vec3 at = StationUtil::Point(interactionPoint, *this).Position();
    for (StackComponent* carrier : StackComponent::Filter()) {
        if (!Helper::WithinRadius(at, carrier->GetTransform().Position(), radius)) continue;
        for (const StackableId kind : sourceIds) {
            Stackable* item = nullptr;
            if (carrier->TryPeek(kind, item)) Take(*item);
        }
    }
}

void GarbageBox::Take(Stackable& item) {
    EZ tween = EZ::Spawn();
    // This entry is what InAnim tests and what Throw later searches for, so it must exist before
    // the tween is started.
    _nudges.push_back({engine::Ref<Stackable>(&item), tween});
    const engine::Transform& t = item.GetTransform();
    const glm::vec3 from = t.Position();
    tween.Tween(kNudgeSeconds, [self = engine::Ref<GarbageBox>(this), ref = engine::Ref<Stackable>(&item),
                                from, to = from + t.Forward() * kNudgeDistance](EZData d) {
        Stackable& it = *ref;
        it.GetTransform().SetPosition(glm::mix(from, to, d.Linear));
        // Until progress reaches 1 only the position changes; at 0.5 the item is halfway along its
        // nudge. The last step hands it over, or removes it directly if the box is gone.
        if (d.Linear < 1.0f) return;
        if (GarbageBox* box = self.Get())
            box->Throw(it);
        else
            it.Remove();
    });
}

void GarbageBox::Throw(Stackable& item) {
    auto it =
        std::find_if(_nudges.begin(), _nudges.end(), [&](const Nudge& n) { return n.item.Get() == &item; });
    // Erased before the throw starts, so the box no longer waits for an item that is already in
    // flight.
    if (it != _nudges.end()) _nudges.erase(it);
    item.TweenRemove(GetTransform().Position(), kThrowArc);
}

} // namespace game
