#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// On each signal: finishes the previous run at once (which samples the clip at its end), then
// plays `clip` on its object for the clip's length, sampling it at the tween's elapsed time each
// frame. One tween, made with the view model.
class VMTweenClip : public AViewModel<ObservableChannel> {
public:
    engine::AnimationClip clip;

    static void Describe(engine::TypeBuilder<VMTweenClip>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnSignal() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
