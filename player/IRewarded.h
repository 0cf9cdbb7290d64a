#pragma once

#include "engine/core/Delegate.h"
#include "reactive/ObservableData.h"

namespace game {

// Rewarded advertisements: the player watches one for a bonus.
class IRewarded {
public:
    virtual ~IRewarded() = default;
    // A rewarded advertisement can be shown.
    virtual ObservableData<bool>& Ready() = 0;
    // Shows one; calls `onReward` once if the reward is earned.
    virtual void Show(engine::Action onReward) = 0;
};

} // namespace game
