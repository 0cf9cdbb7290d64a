#pragma once

#include <memory>

#include "engine/anim/Gradient.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "reactive/AViewModel.h"

namespace game {

// The view models of a sprite renderer on their own object.

// Sprite colour = the value.
class VMSpriteColor : public AViewModel<engine::Color, engine::SpriteRenderer> {
public:
    static void Describe(engine::TypeBuilder<VMSpriteColor>& t);

protected:
    void OnValue(const engine::Color& value) override;
};

// Sprite colour = `gradient` at the value.
class VMSpriteRendererColorGradient : public AViewModel<float, engine::SpriteRenderer> {
public:
    engine::Gradient gradient;
    static void Describe(engine::TypeBuilder<VMSpriteRendererColorGradient>& t);

protected:
    void OnValue(const float& value) override;
};

// Sprite = the value.
class VMSpriteRendererContent : public AViewModel<std::shared_ptr<engine::Sprite>, engine::SpriteRenderer> {
public:
    static void Describe(engine::TypeBuilder<VMSpriteRendererContent>& t);

protected:
    void OnValue(const std::shared_ptr<engine::Sprite>& value) override;
};

// Sprite = `onTrue` or `onFalse`.
class VMSpriteRendererToggle : public AViewModel<bool, engine::SpriteRenderer> {
public:
    std::shared_ptr<engine::Sprite> onTrue;
    std::shared_ptr<engine::Sprite> onFalse;
    static void Describe(engine::TypeBuilder<VMSpriteRendererToggle>& t);

protected:
    void OnValue(const bool& value) override;
};

} // namespace game
