#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Enum.h"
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

// A point carried by a moving object (the player) that hit boxes detect, with the carrier's
// footprint around it: a person judges standing on a pad by the feet, not by the body's centre.
class TriggerInvoker : public engine::Component {
public:
    // Radius of the footprint on the ground [metres, >= 0]: a hit box counts the invoker while
    // this circle touches its box seen from above (and the point is within its height). 0: a point.
    float radius = 0.0f;

    static ::game::Filter<TriggerInvoker>& Filter();
    // One test pass against every enabled hit box; run by the trigger system.
    void TickUpdate();
    bool IsInside(const TriggerHitbox* box) const;

    static void Describe(engine::TypeBuilder<TriggerInvoker>& t) {
        t.Field("radius", &TriggerInvoker::radius);
    }

protected:
    void OnEnable() override { Filter().Add(this); }
    void OnDisable() override { Filter().Remove(this); }

private:
    // Hit boxes this invoker is inside (few: a plain list beats a set here). Weak handles: a box
    // may be destroyed while we are inside it.
    std::vector<engine::Ref<TriggerHitbox>> _pendingBoxes;
};

// Runs every invoker's test in the PreUpdate pass.
class ServiceTriggerSystem : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ServiceTriggerSystem>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
};

} // namespace game

GS_ENUM_TRAITS(game::TriggerState, Enter, Stay, Exit);
