#include "player/LookCameraComponent.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::LookCameraComponent)

namespace game {

::game::Filter<LookCameraComponent>& LookCameraComponent::Filter() {
    static auto& filter = Locator::Filter<LookCameraComponent>();
    return filter;
}

void LookCameraComponent::OnEnable() {
    Filter().Add(this);
    IsDirty = true;
}

void LookCameraComponent::OnDisable() {
    // A disabled marker keeps being turned until the next rebuild.
    Filter().Remove(this);
}

} // namespace game
