/*
 * Hooks the level loader's unload event once, at creation, and forwards it to Lootable; if no
 * loader resolves at that moment, the service stays unsubscribed.
 */
#include "loot/ServiceLootableUnloader.h"

#include "foundation/Locator.h"
#include "loot/Lootable.h"
#include "stacking/ILevelLoader.h"

GS_REGISTER_TYPE(game::ServiceLootableUnloader)

namespace game {

void ServiceLootableUnloader::OnCreate() {
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&ServiceLootableUnloader::OnUnload>(this),
                                     _onUnload);
}

void ServiceLootableUnloader::OnUnload() {
    Lootable::RemoveDropped();
}

} // namespace game
