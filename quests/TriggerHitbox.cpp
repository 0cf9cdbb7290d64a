#include "quests/TriggerHitbox.h"

#include "engine/core/Layers.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::TriggerHitbox)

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
    if (!_collider) _collider = GetComponentInChildren<engine::Collider>(true);
    return _collider.Get();
}

} // namespace game
