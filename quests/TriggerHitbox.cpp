/*
 * Tests invoker positions against the bounds of the enabled hit boxes once per pre-update pass and
 * has each box emit Enter, Stay or Exit. Boxes and invokers find each other through shared
 * filters, and each invoker's _pendingBoxes carries the result from one pass to the next, which is
 * what tells Enter from Stay.
 */
#include "quests/TriggerHitbox.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

GS_REGISTER_TYPE(game::TriggerHitbox)
GS_REGISTER_TYPE(game::TriggerInvoker)
GS_REGISTER_TYPE(game::ServiceTriggerSystem)

namespace game {

::game::Filter<TriggerHitbox>& TriggerHitbox::Filter() {
    static auto& filter = Locator::Filter<TriggerHitbox>();
    return filter;
}

void TriggerHitbox::OnCreate() {
    // Zones must never catch a tap's ray.
    GetObject().SetLayer(engine::Layers::IgnoreRaycast);
}

engine::Collider* TriggerHitbox::Collider() {
    // A failed search is not remembered: while no collider is found, each call searches again.
    if (!_collider) _collider = GetComponentInChildren<engine::Collider>(true);
    return _collider.Get();
}

::game::Filter<TriggerInvoker>& TriggerInvoker::Filter() {
    static auto& filter = Locator::Filter<TriggerInvoker>();
    return filter;
}

bool TriggerInvoker::IsInside(const TriggerHitbox* box) const {
    return std::find(_pendingBoxes.begin(), _pendingBoxes.end(), engine::Ref<TriggerHitbox>(const_cast<TriggerHitbox*>(box))) !=
           _pendingBoxes.end();
}

void TriggerInvoker::TickUpdate() {
    const glm::vec3 p = GetTransform().Position();
    auto& boxes = TriggerHitbox::Filter();
    for (TriggerHitbox* box : boxes) {
        engine::Collider* collider = box->Collider();
        // A box without a collider counts as outside, so an invoker that was inside gets its Exit.
        const bool inside = collider && collider->WorldBounds().Contains(p);
        auto it = std::find(_pendingBoxes.begin(), _pendingBoxes.end(), engine::Ref<TriggerHitbox>(box));
        if (inside) {
            const bool entered = it == _pendingBoxes.end();
            // The list is updated before the signal goes out, so a receiver that calls IsInside
            // already sees the new state. This may invalidate the iterator, hence the separate
            // flag.
            if (entered) _pendingBoxes.emplace_back(box);
            box->Emit(SignalTrigger(box, this, entered ? TriggerState::Enter : TriggerState::Stay));
        } else if (it != _pendingBoxes.end()) {
            _pendingBoxes.erase(it);
            box->Emit(SignalTrigger(box, this, TriggerState::Exit));
        }
    }
    // A box switched off while we were inside it gets its Exit; one per frame.
    for (auto it = _pendingBoxes.begin(); it != _pendingBoxes.end(); ++it) {
        TriggerHitbox* box = it->Get();
        if (box && boxes.Contains(box)) continue;
        _pendingBoxes.erase(it);
        // A destroyed box cannot tell its model any more; a disabled one still can.
        if (box) box->Emit(SignalTrigger(box, this, TriggerState::Exit));
        // Erasing invalidates the iterator, so the loop has to stop here. Two boxes switched off
        // together are therefore handled in two successive passes.
        break;
    }
}

void ServiceTriggerSystem::OnCreate() {
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceTriggerSystem::Tick>(this), _tick);
}

void ServiceTriggerSystem::Tick() {
    for (TriggerInvoker* invoker : TriggerInvoker::Filter()) invoker->TickUpdate();
}

} // namespace game
