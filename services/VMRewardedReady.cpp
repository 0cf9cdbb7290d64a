/*
 * Subscribes at creation to the rewarded service's readiness and mirrors the values it receives
 * into the object's active flag.
 */
#include "services/VMRewardedReady.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::VMRewardedReady)

namespace game {

void VMRewardedReady::OnCreate() {
    auto* rewarded = dynamic_cast<ServiceRewarded*>(Locator::Resolve<IRewarded>());
    // Without that concrete service the object keeps its active state.
    if (!rewarded) return;
    rewarded->Ready().Subscribe(engine::Delegate<void(const bool&)>::Bind<&VMRewardedReady::OnReady>(this),
                                _ready);
}

} // namespace game
