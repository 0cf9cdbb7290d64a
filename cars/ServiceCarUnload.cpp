#include "cars/ServiceCarUnload.h"

#include "cars/ModelCar.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "stacking/ILevelLoader.h"

GS_REGISTER_TYPE(game::ServiceCarUnload)

namespace game {

void ServiceCarUnload::OnCreate() {
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&ServiceCarUnload::OnUnload>(this), _onUnload);
}

void ServiceCarUnload::OnUnload() {
    // Each removal deactivates the car, which leaves the filter during the walk.
    for (ModelCar* car : ModelCar::Filter())
        car->Remove();
}

} // namespace game
