#pragma once

#include <cstddef>
#include <cstdint>

#include "tween/EZFunction.h"

namespace game {

struct EZData;
class EZ;

// A step's callback. Closures up to 64 bytes (for example `this` and four vectors) are kept in the
// step itself; larger ones allocate once when the step is made.
using EZAction = EZFunction<void(EZData), 64>;
// A Wait step's condition, asked once per frame.
using EZCondition = EZFunction<bool(), 32>;

// One timed step of a tween.
struct EZStep {
    // Seconds of real time.
    float Duration = 0.0f;
    // Called while the step runs; may be empty.
    EZAction Action;

private:
    friend class EZ;
    friend class EZRunner;
    friend class EZStepPool;
    enum class Kind : uint8_t { Plain, Wait, LoopMarker };

    EZCondition _until; // Wait steps only
    Kind _kind = Kind::Plain;
    // Callbacks of this step on the stack; a step cleared meanwhile is pooled when the last returns.
    uint16_t _busy = 0;
    bool _orphaned = false;
};

// The spare steps of every tween, first in first out. Finished steps of non-repeating tweens and
// the steps of cleared tweens come back here, and new steps are taken from here before any is
// allocated. Main thread only.
class EZStepPool {
public:
    // A spare step (or a new one when none is left) with this callback and duration.
    static EZStep* Get(EZAction action, float duration);
    // Puts a step into the pool; its callbacks are destroyed now, so nothing they hold lingers.
    static void Remove(EZStep* step);
    // Spare steps in the pool.
    static size_t Count();
};

} // namespace game
