/*
 * Subscribes on creation and then calls TickUpdate on the invokers in the filter once per pass;
 * disabled invokers have left that filter.
 */
#include "quests/ServiceTriggerSystem.h"

#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"
#include "quests/TriggerInvoker.h"

GS_REGISTER_TYPE(game::ServiceTriggerSystem)

namespace game {

void ServiceTriggerSystem::OnCreate() {
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceTriggerSystem::Tick>(this), _tick);
}

void ServiceTriggerSystem::Tick() {
    for (TriggerInvoker* invoker : TriggerInvoker::Filter()) invoker->TickUpdate();
}

} // namespace game
