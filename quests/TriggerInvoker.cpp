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

namespace {

// The point within the box's height, and the footprint circle touching the box from above.
bool Touches(const engine::Bounds& b, const glm::vec3& p, float radius) {
    if (p.y < b.min.y || p.y > b.max.y) return false;
    const glm::vec2 out =
        glm::max(glm::max(glm::vec2(b.min.x - p.x, b.min.z - p.z), glm::vec2(p.x - b.max.x, p.z - b.max.z)),
                 glm::vec2(0.0f));
    return glm::dot(out, out) <= radius * radius;
}

} // namespace

void TriggerInvoker::TickUpdate() {
    const glm::vec3 p = GetTransform().Position();
    const float r = std::max(radius, 0.0f);
    auto& boxes = TriggerHitbox::Filter();
    for (TriggerHitbox* box : boxes) {
        engine::Collider* collider = box->Collider();
        const bool inside = collider && Touches(collider->WorldBounds(), p, r);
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
