#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "reactive/ObservableEvent.h"
#include "stacking/StackableId.h"

namespace game {

class Stackable;
class UnstackPoint;

// A carrier's column of items (the player's, each worker's). Items fly in with Pick, ride as a
// loosely following, swaying tower, and leave by TryPeek (a consumer takes one) or by
// themselves at an unstack point that needs their kind. A column holds one kind at a time.
// Ticked by the stack runner while enabled: TickUpdate early in the frame, TickLateUpdate after
// the frame's other work.
class StackComponent : public engine::Component {
public:
    // Slots of the column: capacity and weights must keep the carried items at or below this.
    static constexpr int kSlots = 300;
    using ItemList = std::vector<engine::Ref<Stackable>>;

    // A light haptic pulse for every item that lands or leaves.
    bool vibrate = false;
    // The player's own stack: a sound for every item that lands or leaves, and "MAX" floating
    // over the column when a landing fills it.
    bool feedback = false;
    // Ready always answers true.
    bool ignoreCooldown = false;
    // The most weight the stack holds, items in flight included.
    int capacity = 4;

    // The carried items, bottom first; raised after every change of the list except Clear and
    // SetRequirements.
    ObservableEvent<ItemList> OnUpdate;

    StackComponent();

    // Carried items; those in flight are not counted.
    int Count() const { return static_cast<int>(_stack.size()); }
    // Starts `res` flying into the stack (0.3 s), or refuses and changes nothing: when the stack
    // carries items and none of res's kind, when its weight does not fit, when the kind is not
    // accepted, when res is not Ready, or when every slot is taken or promised.
    bool Pick(Stackable& res);
    // The carried items' weights plus those in flight.
    int CalculateWeight() const;
    // capacity >= weight + CalculateWeight().
    bool HaveSpace(int weight) const { return capacity >= weight + CalculateWeight(); }
    // The stack's position plus its up direction times (resHeight + the carried heights).
    glm::vec3 TopPoint(float resHeight) const;
    int CountTyped(StackableId id) const;
    // Some carried item's kind is in `acceptable`.
    bool HaveAny(std::span<const StackableId> acceptable) const;
    // The stack's pacing timer for producers: adds this frame's scaled step each call and
    // answers true (restarting) once the sum reaches `cooldown` [seconds]. Every caller in a
    // frame advances it again.
    bool Ready(float cooldown);
    // Takes the lowest carried item of kind `need` out of the list (raising OnUpdate) into
    // `result`; the caller animates and disposes of it. False and null when none is carried.
    bool TryPeek(StackableId need, Stackable*& result);
    // Accepts only these kinds from now on; carried items of other kinds go back to their pools
    // at once. OnUpdate is not raised.
    void SetRequirements(std::span<const StackableId> resource);
    // Returns every carried item to its pool, empties the list and calls off the flights on
    // their way in (those items go back to their pools when they arrive). No event.
    void Clear();
    // Hands `point` the lowest carried item of the first kind in its Needs that is carried.
    void Unstack(UnstackPoint& point);
    // Unstacks to every enabled unstack point in reach.
    void TickUpdate();
    // Moves the column towards its places; off screen only on every eighth frame.
    void TickLateUpdate();

    const ItemList& Items() const { return _stack; }
    // The displayed position of slot `slot` [Limits: 0 <= slot < kSlots].
    const glm::vec3& SlotPosition(int slot) const { return _items.at(size_t(slot)); }
    const std::vector<StackableId>& Allowed() const { return _allowed; }

    // Every enabled stack.
    static ::game::Filter<StackComponent>& Filter();

    static void Describe(engine::TypeBuilder<StackComponent>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Accepts(StackableId id) const;
    void Land(Stackable& res);
    void Pulse() const;

    engine::Transient<ItemList> _stack;
    // Displayed position of each slot; slots keep their places when an item leaves below them.
    engine::Transient<std::array<glm::vec3, kSlots>> _items;
    // Every kind when made; a copy accepts what its original accepts.
    std::vector<StackableId> _allowed;
    engine::Transient<int> _pending;
    engine::Transient<int> _flying;
    engine::Transient<float> _timeout;
    // Bumped by Clear: flights started before it no longer land.
    engine::Transient<uint32_t> _clears;
};

} // namespace game
