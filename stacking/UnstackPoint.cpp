/*
 * Keeps the shared UnstackPoint filter obtained from Locator in step with enabled components,
 * added in OnEnable and removed in OnDisable, and declares radius with a minimum of 0.
 */
#include "stacking/UnstackPoint.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::UnstackPoint)

namespace game {

::game::Filter<UnstackPoint>& UnstackPoint::Filter() {
    return Locator::Filter<UnstackPoint>();
}

void UnstackPoint::Describe(engine::TypeBuilder<UnstackPoint>& t) {
    t.Field("radius", &UnstackPoint::radius).AtLeast(0);
}

void UnstackPoint::OnEnable() {
    Filter().Add(this);
}

void UnstackPoint::OnDisable() {
    Filter().Remove(this);
}

} // namespace game
