/*
 * Attaches the service as IRewarded for its lifetime and publishes Ready as a property, so bound
 * views watch the same observable that the interface returns.
 */
#include "services/ServiceRewarded.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ServiceRewarded)

namespace game {

void ServiceRewarded::Describe(engine::TypeBuilder<ServiceRewarded>& t) {
    t.Base<ModelBehaviour>().Property<&ServiceRewarded::Ready>("Ready");
}

void ServiceRewarded::OnCreate() { Locator::Single<IRewarded>().Attach(this); }
void ServiceRewarded::OnDestroy() { Locator::Single<IRewarded>().Detach(this); }

} // namespace game
