/*
 * Recycles tween steps through one shared queue: Get reuses the oldest spare step, and Remove
 * hands a step back blank.
 */
#include "tween/EZ.h"

#include "tween/EZRing.h"

namespace game {

namespace {
// Never destroyed: tweens held in static storage may return steps during exit.
EZRing<EZStep*>& Spare() {
    static auto& pool = *new EZRing<EZStep*>(127);
    return pool;
}
} // namespace

EZStep* EZStepPool::Get(EZAction action, float duration) {
    auto& spare = Spare();
    // A reused step needs only its duration and action set, because Remove has already reset the
    // rest.
    EZStep* step = spare.Empty() ? new EZStep() : spare.PopFront();
    step->Duration = duration;
    step->Action = std::move(action);
    return step;
}

void EZStepPool::Remove(EZStep* step) {
    if (!step) return;
    step->Action.Reset();
    step->_until.Reset();
    step->_kind = EZStep::Kind::Plain;
    step->_busy = 0;
    step->_orphaned = false;
    step->Duration = 0.0f;
    // The 128th spare step makes the ring double its buffer from 127 to 254.
    Spare().PushBack(step);
}

size_t EZStepPool::Count() {
    return Spare().Size();
}

} // namespace game
