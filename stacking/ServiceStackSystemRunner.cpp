/*
 * Drives the stacks and producers from two frame subscriptions. Tick runs the groups one after
 * another, and LateTick places the columns from the lists as the frame's earlier work left them.
 */
#include "stacking/ServiceStackSystemRunner.h"

#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"
#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "stacking/ModelStackableEmitter.h"
#include "stacking/StackComponent.h"

GS_REGISTER_TYPE(game::ServiceStackSystemRunner)

namespace game {

namespace {
// Each group in its filter's order, newest first.
template <class T>
void TickAll() {
    for (T* item : T::Filter())
        item->TickUpdate();
}
} // namespace

void ServiceStackSystemRunner::OnCreate() {
    LoopUtil::SubscribePreUpdate(LoopUtil::Callback::Bind<&ServiceStackSystemRunner::Tick>(this), _tick);
    LoopUtil::SubscribePostLateUpdate(LoopUtil::Callback::Bind<&ServiceStackSystemRunner::LateTick>(this),
                                      _lateTick);
}

void ServiceStackSystemRunner::Tick() {
    // Stacks go first: the weight of an item handed to an unstack point is already gone from its
    // stack when the emitters and converters tick in the same frame.
    TickAll<StackComponent>();
    TickAll<ModelStackableEmitter>();
    TickAll<ModelStackableConverter>();
    TickAll<ModelStackableConverterMemo>();
}

void ServiceStackSystemRunner::LateTick() {
    for (StackComponent* stack : StackComponent::Filter())
        stack->TickLateUpdate();
}

} // namespace game
