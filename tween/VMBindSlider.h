#pragma once

#include "engine/core/Delegate.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "engine/ui/Slider.h"
#include "reactive/AViewModel.h"
#include "reactive/Signals.h"
#include "tween/EZ.h"

namespace game {

// Sends each change of its object's slider as a SignalSlider to the model's `method`. It
// listens only from 0.1 s after it was created (a tween's delay), so the values a screen sets
// while it opens are not sent.
class VMBindSlider : public ASignalEmitter<SignalSlider, engine::Slider> {
public:
    static constexpr float kListenDelay = 0.1f; // seconds of real time

    static void Describe(engine::TypeBuilder<VMBindSlider>& t);

    bool Listening() const { return _listening.Connected(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Listen();
    void OnSliderValue(float value);
    engine::Delegate<void(float)> Callback() {
        return engine::Delegate<void(float)>::Bind<&VMBindSlider::OnSliderValue>(this);
    }

    engine::Transient<EZ> _ez;
    engine::Subscription _listening;
};

} // namespace game
