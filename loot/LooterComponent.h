#pragma once

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Filter.h"
#include "reactive/SubscriberList.h"

namespace game {

class LootableDefinition;

// An event that carries a currency kind. Subscribers are called in order, each at most once;
// a copy (a component copied from its template) has no subscribers.
class LootEvent {
public:
    using Callback = engine::Delegate<void(const LootableDefinition&)>;

    LootEvent() = default;
    LootEvent(const LootEvent&) {}
    LootEvent& operator=(const LootEvent&) = delete;

    void Subscribe(Callback cb) { _subscribers.Add(cb); }
    // Subscribe, keeping the subscription in `into`, which unsubscribes when it goes.
    void Subscribe(Callback cb, engine::Subscription& into) { _subscribers.Add(cb, into); }
    void Unsubscribe(const Callback& cb) { _subscribers.Remove(cb); }
    void Invoke(const LootableDefinition& type) const { _subscribers.Raise(type); }
    std::size_t SubscriberCount() const { return _subscribers.Size(); }

private:
    SubscriberList<Callback> _subscribers;
};

// Collects loot near its object (the player): every unit that reaches it raises OnLoot once.
class LooterComponent : public engine::Component {
public:
    // Loot strictly closer than this on the ground is collected [metres].
    float lootDistance = 2.0f;
    // Raised once for every unit collected.
    LootEvent OnLoot;

    // Every enabled looter.
    static game::Filter<LooterComponent>& Filter();

    void Loot(const LootableDefinition& type) { OnLoot.Invoke(type); }

    static void Describe(engine::TypeBuilder<LooterComponent>& t) {
        t.Field("lootDistance", &LooterComponent::lootDistance).AtLeast(0);
    }

protected:
    void OnEnable() override { Filter().Add(this); }
    void OnDisable() override { Filter().Remove(this); }
};

} // namespace game
