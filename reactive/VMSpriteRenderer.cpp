/*
 * Drives a sprite renderer's colour or sprite from the values its view models receive, either
 * directly or through a gradient or a pair of sprites. Each OnValue writes straight to the
 * renderer's field and does nothing when ComponentRef() is null.
 */
#include "reactive/VMSpriteRenderer.h"

GS_REGISTER_TYPE(game::VMSpriteColor)
GS_REGISTER_TYPE(game::VMSpriteRendererColorGradient)
GS_REGISTER_TYPE(game::VMSpriteRendererContent)
GS_REGISTER_TYPE(game::VMSpriteRendererToggle)

namespace game {

void VMSpriteColor::Describe(engine::TypeBuilder<VMSpriteColor>& t) {
    t.Base<AViewModel<engine::Color, engine::SpriteRenderer>>();
}

void VMSpriteColor::OnValue(const engine::Color& value) {
    if (engine::SpriteRenderer* r = ComponentRef()) r->color = value;
}

void VMSpriteRendererColorGradient::Describe(engine::TypeBuilder<VMSpriteRendererColorGradient>& t) {
    t.Base<AViewModel<float, engine::SpriteRenderer>>().Field("gradient",
                                                              &VMSpriteRendererColorGradient::gradient);
}

// The value goes to the gradient without being clamped here. VMSpriteColor writes the same field,
// so with both on one renderer the last to run wins.
void VMSpriteRendererColorGradient::OnValue(const float& value) {
    if (engine::SpriteRenderer* r = ComponentRef()) r->color = gradient.Evaluate(value);
}

void VMSpriteRendererContent::Describe(engine::TypeBuilder<VMSpriteRendererContent>& t) {
    t.Base<AViewModel<std::shared_ptr<engine::Sprite>, engine::SpriteRenderer>>();
}

void VMSpriteRendererContent::OnValue(const std::shared_ptr<engine::Sprite>& value) {
    if (engine::SpriteRenderer* r = ComponentRef()) r->sprite = value;
}

void VMSpriteRendererToggle::Describe(engine::TypeBuilder<VMSpriteRendererToggle>& t) {
    t.Base<AViewModel<bool, engine::SpriteRenderer>>()
        .Field("onTrue", &VMSpriteRendererToggle::onTrue)
        .Field("onFalse", &VMSpriteRendererToggle::onFalse);
}

// An unset sprite is not skipped: the empty pointer is assigned and replaces the sprite shown
// before.
void VMSpriteRendererToggle::OnValue(const bool& value) {
    if (engine::SpriteRenderer* r = ComponentRef()) r->sprite = value ? onTrue : onFalse;
}

} // namespace game
