/*
 * Gives access to the shared Locator filter in which enabled looters enlist.
 */
#include "loot/LooterComponent.h"

#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::LooterComponent)

namespace game {

Filter<LooterComponent>& LooterComponent::Filter() {
    return Locator::Filter<LooterComponent>();
}

} // namespace game
