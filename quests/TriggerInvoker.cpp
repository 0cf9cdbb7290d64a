#include "quests/TriggerInvoker.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::TriggerInvoker)

namespace game {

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
        const bool inside = collider && collider->WorldBounds().Contains(p);
        auto it = std::find(_pendingBoxes.begin(), _pendingBoxes.end(), engine::Ref<TriggerHitbox>(box));
        if (inside) {
            const bool entered = it == _pendingBoxes.end();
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
        break;
    }
}

} // namespace game
