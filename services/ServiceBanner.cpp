/*
 * Attaches the component as the game's IBanner in OnCreate and detaches it in OnDestroy.
 */
#include "services/ServiceBanner.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ServiceBanner)

namespace game {

void ServiceBanner::OnCreate() { Locator::Single<IBanner>().Attach(this); }
void ServiceBanner::OnDestroy() { Locator::Single<IBanner>().Detach(this); }

} // namespace game
