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
    _ez.Clear();
    if (engine::Slider* s = _slider.Get()) s->OnValueChanged().Unsubscribe(Callback());
}

void VMBindSlider::Listen() {
    engine::Slider* slider = ComponentRef();
    if (!slider) return;
    _slider = slider;
    slider->OnValueChanged().Subscribe(Callback());
}

void VMBindSlider::OnSliderValue(float value) {
    SignalSlider signal;
    signal.Value = value;
    Emit(signal);
}

} // namespace game
