/*
 * Waits out a short tween delay, then subscribes to the slider and re-emits each value change as a
 * signal.
 */
#include "tween/VMBindSlider.h"

GS_REGISTER_TYPE(game::VMBindSlider)

namespace game {

void VMBindSlider::Describe(engine::TypeBuilder<VMBindSlider>& t) {
    t.Base<ASignalEmitter<SignalSlider, engine::Slider>>();
}

void VMBindSlider::OnCreate() {
    _ez = EZ::Spawn().Delay(kListenDelay).Call([this](EZData) { Listen(); });
}

void VMBindSlider::OnDestroy() {
    // The queued call captures a bare `this`, so it must be dropped before the component goes
    // away.
    _ez.Clear();
}

void VMBindSlider::Listen() {
    engine::Slider* slider = ComponentRef();
    if (!slider) return;
    slider->OnValueChanged().Subscribe(Callback(), _listening);
}

void VMBindSlider::OnSliderValue(float value) {
    SignalSlider signal;
    signal.Value = value;
    Emit(signal);
}

} // namespace game
