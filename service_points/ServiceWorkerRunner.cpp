/*
 * Drives the workers from one pre-update subscription, over the filter they join when enabled and
 * leave when disabled.
 */
#include "service_points/ServiceWorkerRunner.h"

#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"
#include "service_points/ModelWorker.h"

GS_REGISTER_TYPE(game::ServiceWorkerRunner)

namespace game {

void ServiceWorkerRunner::Describe(engine::TypeBuilder<ServiceWorkerRunner>&) {}

void ServiceWorkerRunner::OnCreate() {
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceWorkerRunner::Tick>(this), _tick);
}

void ServiceWorkerRunner::OnDestroy() {
    // Ends the subscription bound to this object, so the loop does not call a destroyed runner.
    _tick.Reset();
}

void ServiceWorkerRunner::Tick() {
    for (ModelWorker* worker : ModelWorker::Filter())
        worker->Tick();
}

} // namespace game
