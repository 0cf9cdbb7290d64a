/*
 * Copies model values into a UI image as its colour, sprite or fill amount, doing nothing when the
 * component is absent. The click type runs the other way, turning pointer events into a tint and a
 * signal for the model. Nothing is remembered between values, so the latest one written stands.
 */
#include "reactive/VMImage.h"

#include <algorithm>

GS_REGISTER_TYPE(game::VMImageColor)
GS_REGISTER_TYPE(game::VMImageColorGradient)
GS_REGISTER_TYPE(game::VMImageContent)
GS_REGISTER_TYPE(game::VMImageFill)
GS_REGISTER_TYPE(game::VMImageToggle)
GS_REGISTER_TYPE(game::VMImageClick)

namespace game {

void VMImageColor::Describe(engine::TypeBuilder<VMImageColor>& t) {
    t.Base<AViewModel<engine::Color, engine::Image>>();
}

void VMImageColor::OnValue(const engine::Color& value) {
    if (engine::Image* image = ComponentRef()) image->color = value;
}

void VMImageColorGradient::Describe(engine::TypeBuilder<VMImageColorGradient>& t) {
    t.Base<AViewModel<float, engine::Image>>().Field("gradient", &VMImageColorGradient::gradient);
}

// The gradient is read only when a value arrives, so a change to `gradient` shows from the next
// value on.
void VMImageColorGradient::OnValue(const float& value) {
    if (engine::Image* image = ComponentRef()) image->color = gradient.Evaluate(value);
}

void VMImageContent::Describe(engine::TypeBuilder<VMImageContent>& t) {
    t.Base<AViewModel<std::shared_ptr<engine::Sprite>, engine::Image>>();
}

void VMImageContent::OnValue(const std::shared_ptr<engine::Sprite>& value) {
    if (engine::Image* image = ComponentRef()) image->sprite = value;
}

void VMImageFill::Describe(engine::TypeBuilder<VMImageFill>& t) {
    t.Base<AViewModel<float, engine::Image>>();
}

void VMImageFill::OnValue(const float& value) {
    // A ratio of 1.3 becomes 1 and -0.2 becomes 0.
    if (engine::Image* image = ComponentRef()) image->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void VMImageToggle::Describe(engine::TypeBuilder<VMImageToggle>& t) {
    t.Base<AViewModel<bool, engine::Image>>()
        .Field("onTrue", &VMImageToggle::onTrue)
        .Field("onFalse", &VMImageToggle::onFalse);
}

void VMImageToggle::OnValue(const bool& value) {
    // An unset sprite is assigned too: without `onFalse`, a false value leaves the image with a
    // null sprite.
    if (engine::Image* image = ComponentRef()) image->sprite = value ? onTrue : onFalse;
}

void VMImageClick::Describe(engine::TypeBuilder<VMImageClick>& t) {
    t.Base<ASignalEmitter<SignalClick, engine::AGraphic>>();
}

void VMImageClick::OnPointerDown(const engine::UiPointerData&) {
    if (engine::AGraphic* g = ComponentRef()) g->SetRendererColor(kPressed);
}

void VMImageClick::OnPointerUp(const engine::UiPointerData&) {
    if (engine::AGraphic* g = ComponentRef()) g->SetRendererColor(kReleased);
}

// The colour is left to OnPointerUp, so a press that ends without a click still loses its tint but
// sends nothing.
void VMImageClick::OnPointerClick(const engine::UiPointerData&) {
    Emit(SignalClick{});
}

} // namespace game
