#pragma once

#include <cstdint>

#include "engine/core/Enum.h"
#include "engine/core/Subscription.h"
#include "engine/physics/Collider.h"
#include "foundation/Filter.h"
#include "reactive/AViewModel.h"
#include "reactive/Signals.h"

namespace game {

class TriggerHitbox;
class TriggerInvoker;

enum class TriggerState : int32_t { Enter = 0, Stay = 1, Exit = 2 };

// What a hit box tells its model about one invoker.
struct SignalTrigger : ISignal {
    SignalTrigger() = default;
    SignalTrigger(TriggerHitbox* trigger, TriggerInvoker* invoker, TriggerState state)
        : Trigger(trigger), Invoker(invoker), State(state) {}
    TriggerHitbox* Trigger = nullptr;
    TriggerInvoker* Invoker = nullptr;
    TriggerState State = TriggerState::Enter;
};

// A zone that reports invokers inside the world bounds of its collider to its model's method
// (`method`, e.g. "TriggerUpgrade"). Enabled hit boxes are in Filter.
class TriggerHitbox : public ASignalEmitter<SignalTrigger, engine::Collider> {
public:
    static ::game::Filter<TriggerHitbox>& Filter();
    // The first collider on this object or below it (inactive ones too), cached.
    engine::Collider* Collider();

    static void Describe(engine::TypeBuilder<TriggerHitbox>& t) { t.Base<ASignalEmitter<SignalTrigger, engine::Collider>>(); }

protected:
    void OnCreate() override;
    void OnEnable() override { Filter().Add(this); }
    void OnDisable() override { Filter().Remove(this); }

private:
    engine::Ref<engine::Collider> _collider;
};

} // namespace game

GS_ENUM_TRAITS(game::TriggerState, Enter, Stay, Exit);
