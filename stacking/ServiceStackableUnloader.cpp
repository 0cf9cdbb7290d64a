/*
 * Empties stacks and converters when the level loader announces an unload. The loader is looked up
 * only in OnCreate, so it must be attached by then; without one, nothing is subscribed.
 */
#include "stacking/ServiceStackableUnloader.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "stacking/ILevelLoader.h"
#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "stacking/StackComponent.h"

GS_REGISTER_TYPE(game::ServiceStackableUnloader)

namespace game {

void ServiceStackableUnloader::OnCreate() {
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&ServiceStackableUnloader::OnUnload>(this),
                                     _onUnload);
}

void ServiceStackableUnloader::OnUnload() {
    // Clear also invalidates flights on their way into a stack, so an item arriving later goes
    // back to its pool instead of landing.
    for (StackComponent* stack : StackComponent::Filter())
        stack->Clear();
    for (ModelStackableConverter* converter : ModelStackableConverter::Filter())
        converter->Clear();
    for (ModelStackableConverterMemo* memo : ModelStackableConverterMemo::Filter())
        memo->Clear();
}

} // namespace game
