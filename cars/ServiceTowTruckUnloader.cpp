#include "cars/ServiceTowTruckUnloader.h"

#include "cars/ModelTowTruck.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "stacking/ILevelLoader.h"

GS_REGISTER_TYPE(game::ServiceTowTruckUnloader)

namespace game {

void ServiceTowTruckUnloader::OnCreate() {
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&ServiceTowTruckUnloader::OnUnload>(this),
                                     _onUnload);
}

void ServiceTowTruckUnloader::OnUnload() {
    // Each removal deactivates the truck, which leaves the filter during the walk.
    for (ModelTowTruck* truck : ModelTowTruck::Filter())
        truck->Remove();
}

} // namespace game
